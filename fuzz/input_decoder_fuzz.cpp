// Feeds arbitrary input to TInputDecoder in arbitrary pieces at arbitrary times and aborts when
// an event is malformed, the held-back input grows past its bound, or a pending sequence
// survives its deadline.
//
// Input layout: a sequence of records, each a header byte and up to 15 data bytes. The header's
// low nibble is the data length; its high nibble picks how far the clock moves before the
// data arrives, and whether time passes without input (Tick) afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/input_decoder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckEvents(TInputDecoder& d) {
  TEvent e;
  while (d.Next(e)) {
    switch (e.What) {
      case evKeyDown:
        Check(e.KeyCode != 0);
        break;
      case evMouseDown:
      case evMouseUp:
      case evMouseMove:
        Check(e.Mouse.Where.X >= 0 && e.Mouse.Where.Y >= 0);
        Check((e.Mouse.Buttons & ~(mbLeftButton | mbRightButton | mbMiddleButton)) == 0);
        Check(!e.Mouse.Double || e.What == evMouseDown);
        break;
      default:
        Check(false);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static constexpr int64_t kSteps[] = {0, 0, 1, 5, 49, 50, 51, 300, 301, 1000};
  TInputDecoder d(size == 0 || (data[0] & 1) == 0);
  int64_t now = 0;
  size_t pos = 0;
  while (pos < size) {
    uint8_t header = data[pos++];
    size_t len = header & 0x0F;
    if (len > size - pos) len = size - pos;
    now += kSteps[(header >> 4) % 10];
    d.Feed(reinterpret_cast<const char*>(data + pos), len, now);
    pos += len;
    Check(d.PendingBytes() <= TInputDecoder::kMaxSequence);
    Check(d.PendingBytes() == 0 || d.Deadline() >= 0);
    if ((header >> 4) >= 10) {
      now += kSteps[header >> 4 & 7];
      d.Tick(now);
      Check(d.Deadline() < 0 || now < d.Deadline());
    }
    CheckEvents(d);
  }
  d.Tick(now + TInputDecoder::kEscTimeoutMs);
  Check(d.PendingBytes() == 0 && d.Deadline() == -1);
  CheckEvents(d);
  return 0;
}
