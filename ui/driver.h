// The one seam between the windowing layer and the outside world: a screen surface,
// input events with a wait timeout, the time of day, a monotonic clock and a random source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/event.h"
#include "ui/geometry.h"

// One character cell: a Unicode code point and a text-mode attribute
// (foreground colour in the low nibble, background in the high nibble, 16 colours each).
struct TScreenCell {
  char32_t Ch = U' ';
  uint8_t Attr = 0x07;

  friend bool operator==(const TScreenCell& a, const TScreenCell& b) {
    return a.Ch == b.Ch && a.Attr == b.Attr;
  }
};

// A grid of cells, row-major.
class TScreenBuffer {
 public:
  TScreenBuffer() = default;
  TScreenBuffer(int width, int height) { Resize(width, height); }

  void Resize(int width, int height) {
    Width = width < 0 ? 0 : width;
    Height = height < 0 ? 0 : height;
    Cells.assign(static_cast<size_t>(Width) * Height, TScreenCell{});
  }
  TScreenCell& At(int x, int y) { return Cells[static_cast<size_t>(y) * Width + x]; }
  const TScreenCell& At(int x, int y) const { return Cells[static_cast<size_t>(y) * Width + x]; }

  int Width = 0;
  int Height = 0;
  std::vector<TScreenCell> Cells;
};

struct TTimeOfDay {
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Hundredths = 0;
};

class TDriver {
 public:
  virtual ~TDriver() = default;

  // The screen size in cells; never below 1 x 1.
  virtual TPoint GetSize() = 0;
  // Makes the screen show `screen`. Writes only the cells that differ from what the screen is
  // believed to show, and nothing at all when nothing differs.
  virtual void Present(const TScreenBuffer& screen) = 0;
  // Forgets what the screen shows, so that the next Present repaints every cell.
  virtual void Invalidate() = 0;
  // Waits at most `timeoutMs` milliseconds (0: only poll; negative: no limit) for one input
  // event and stores it in `event`. Returns false when none arrived in time.
  // evResize reports that the screen size changed or that the screen must be repainted.
  virtual bool GetEvent(TEvent& event, int timeoutMs) = 0;
  // The time of day.
  virtual TTimeOfDay GetTime() = 0;
  // Milliseconds on a clock that only runs forward, whatever happens to the time of day, and
  // stands still while the program is suspended (Ctrl+Z) until it is continued.
  virtual int64_t GetMonotonicMs() = 0;
  // A value to seed the pseudo-random generator with.
  virtual uint32_t GetRandomSeed() = 0;
  // Whether the screen shows no colour, only attributes such as reverse video and bold: the
  // program then draws with its monochrome palette.
  virtual bool Monochrome() const { return false; }
};
