#include "ui/input_decoder.h"

#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kEscByte = 0x1B;

bool IsAlnum(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The key of a single byte below 0x80, or 0 for bytes that are no key.
uint16_t PlainKey(uint8_t b) {
  switch (b) {
    case '\r':
    case '\n':
      return kbEnter;
    case '\t':
      return kbTab;
    case 0x08:
    case 0x7F:
      return kbBack;
    case ' ':
      return kbSpace;
    case kEscByte:
      return kbEsc;
    default:
      break;
  }
  if (b >= 0x21 && b <= 0x7E) return b;
  if (b >= 0x01 && b <= 0x1A) return b;
  return 0;
}

// Parameter and intermediate bytes of a control sequence.
bool IsSequenceBody(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}
bool IsFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// Splits "n;n;n" into numbers (empty ones are -1). Returns the count, or -1 when the text holds
// anything but digits and semicolons or more than `max` numbers.
int ParseNumbers(const uint8_t* s, size_t len, int* out, int max) {
  int count = 0;
  int value = -1;
  for (size_t i = 0; i <= len; ++i) {
    if (i == len || s[i] == ';') {
      if (count == max) return -1;
      out[count++] = value;
      value = -1;
    } else if (s[i] >= '0' && s[i] <= '9') {
      // Saturates well above any meaningful value, so that long digit runs cannot overflow.
      value = value < 0 ? 0 : value;
      if (value < 1000000) value = value * 10 + (s[i] - '0');
    } else {
      return -1;
    }
  }
  return count;
}

// Only the modified keys that have PC key codes of their own; other modifiers leave the key.
uint16_t ApplyModifier(uint16_t key, int modifier) {
  // xterm's modifier parameter is 1 + (shift 1 | alt 2 | ctrl 4).
  if (key == kbF3 && modifier == 3) return kbAltF3;
  if (key == kbF5 && modifier == 5) return kbCtrlF5;
  if (key == kbF6 && modifier == 2) return kbShiftF6;
  return key;
}

// Keys of the letter finals shared by CSI and SS3 forms.
uint16_t LetterKey(uint8_t final) {
  switch (final) {
    case 'A':
      return kbUp;
    case 'B':
      return kbDown;
    case 'C':
      return kbRight;
    case 'D':
      return kbLeft;
    case 'H':
      return kbHome;
    case 'F':
      return kbEnd;
    case 'P':
      return kbF1;
    case 'Q':
      return kbF2;
    case 'R':
      return kbF3;
    case 'S':
      return kbF4;
    default:
      return 0;
  }
}

// Keys of the CSI n ~ forms.
uint16_t TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return kbHome;
    case 2:
      return kbIns;
    case 3:
      return kbDel;
    case 4:
    case 8:
      return kbEnd;
    case 5:
      return kbPgUp;
    case 6:
      return kbPgDn;
    case 11:
      return kbF1;
    case 12:
      return kbF2;
    case 13:
      return kbF3;
    case 14:
      return kbF4;
    case 15:
      return kbF5;
    case 17:
      return kbF6;
    case 18:
      return kbF7;
    case 19:
      return kbF8;
    case 20:
      return kbF9;
    case 21:
      return kbF10;
    default:
      return 0;
  }
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (a > std::numeric_limits<int64_t>::max() - b) return std::numeric_limits<int64_t>::max();
  return a + b;
}

}  // namespace

void TInputDecoder::Feed(const char* data, size_t n, int64_t nowMs) {
  Tick(nowMs);
  if (n == 0) return;
  nowMs_ = nowMs;
  lastInputMs_ = nowMs;
  pending_.append(data, n);
  const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
  size_t pos = 0;
  while (pos < pending_.size()) {
    size_t used = ParseOne(p + pos, pending_.size() - pos);
    if (used == 0) break;
    pos += used;
  }
  pending_.erase(0, pos);
}

void TInputDecoder::Tick(int64_t nowMs) {
  int64_t deadline = Deadline();
  if (deadline < 0 || nowMs < deadline) return;
  discarding_ = false;
  if (pending_ == "\x1b") {
    EmitKey(kbEsc);
  } else if (pending_ == "\x1bO") {
    EmitKey(kbAltO);
  }
  pending_.clear();
}

bool TInputDecoder::Next(TEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

int64_t TInputDecoder::Deadline() const {
  if (pending_.empty() && !discarding_) return -1;
  return SaturatingAdd(lastInputMs_, kEscTimeoutMs);
}

void TInputDecoder::Reset() {
  pending_.clear();
  events_.clear();
  discarding_ = false;
  held_ = 0;
  haveClick_ = false;
}

// Decodes the input at p. Returns the number of bytes used up (emitting at most one event), or
// 0 when p holds only the beginning of a sequence that needs more bytes.
size_t TInputDecoder::ParseOne(const uint8_t* p, size_t n) {
  if (discarding_) {
    if (IsSequenceBody(p[0])) return 1;
    discarding_ = false;
    if (IsFinal(p[0])) return 1;
  }
  uint8_t b = p[0];
  if (b == kEscByte) return ParseEscape(p, n);
  if (b < 0x80) {
    EmitKey(PlainKey(b));
    return 1;
  }
  if (!utf8_) {
    EmitKey(b);
    return 1;
  }
  return ParseUtf8(p, n);
}

size_t TInputDecoder::ParseEscape(const uint8_t* p, size_t n) {
  if (n < 2) return 0;
  uint8_t c = p[1];
  // ESC before another ESC is the Esc key: the second one starts a key or sequence of its own.
  if (c == kEscByte) {
    EmitKey(kbEsc);
    return 1;
  }
  if (c == '[') return ParseCsi(p, n);
  if (c == 'O') return ParseSs3(p, n);
  // Alt with a non-ASCII character: the character alone.
  if (c >= 0x80) return 1;
  if (IsAlnum(c)) {
    EmitKey(GetAltCode(static_cast<char>(c)));
    return 2;
  }
  if (c == 0x7F || c == 0x08) {
    EmitKey(kbAltBack);
    return 2;
  }
  // Alt with any other key: the plain key.
  EmitKey(PlainKey(c));
  return 2;
}

size_t TInputDecoder::ParseCsi(const uint8_t* p, size_t n) {
  if (n < 3) return 0;
  if (p[2] == '[') {
    // Linux console F1..F5: ESC [ [ A..E.
    if (n < 4) return 0;
    uint8_t c = p[3];
    if (c >= 'A' && c <= 'E') {
      EmitKey(static_cast<uint16_t>(kbF1 + ((c - 'A') << 8)));
      return 4;
    }
    return IsFinal(c) ? 4 : 3;
  }
  if (p[2] == 'M') {
    // Legacy mouse report: ESC [ M then button, column and row, each offset by 32.
    if (n < 6) return 0;
    if (p[3] >= 32 && p[4] >= 32 && p[5] >= 32) {
      int code = p[3] - 32;
      EmitMouse(code, p[4] - 32, p[5] - 32, false);
    }
    return 6;
  }
  size_t i = 2;
  while (i < n && IsSequenceBody(p[i])) {
    ++i;
    if (i > kMaxSequence) {
      discarding_ = true;
      return i;
    }
  }
  if (i == n) return 0;
  // A byte that cannot continue a sequence ends it unfinished: the part before it is dropped and
  // the byte itself is read anew.
  if (!IsFinal(p[i])) return i;
  DecodeCsi(p + 2, i - 2, p[i]);
  return i + 1;
}

size_t TInputDecoder::ParseSs3(const uint8_t* p, size_t n) {
  if (n < 3) return 0;
  size_t i = 2;
  while (i < n && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) {
    ++i;
    if (i > kMaxSequence) {
      discarding_ = true;
      return i;
    }
  }
  if (i == n) return 0;
  uint8_t final = p[i];
  if (!IsFinal(final)) {
    if (i > 2) return i;
    // ESC O followed by something that is no sequence: it was Alt+O.
    EmitKey(kbAltO);
    return 2;
  }
  int numbers[2] = {-1, -1};
  int count = ParseNumbers(p + 2, i - 2, numbers, 2);
  int modifier = count > 0 ? numbers[count - 1] : -1;
  uint16_t key = LetterKey(final);
  switch (final) {
    case 'M':
      key = kbEnter;
      break;
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      // rxvt's Ctrl+arrows.
      key = LetterKey(static_cast<uint8_t>(final - 'a' + 'A'));
      break;
    default:
      break;
  }
  EmitKey(ApplyModifier(key, modifier));
  return i + 1;
}

size_t TInputDecoder::ParseUtf8(const uint8_t* p, size_t n) {
  uint8_t lead = p[0];
  size_t len;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    cp = lead & 0x07;
  } else {
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    if (k >= n) return 0;
    uint8_t c = p[k];
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    // The second byte also rules out overlong forms, surrogates and code points past U+10FFFF.
    if (k == 1) {
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    if (c < lo || c > hi) return k;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp <= 0xFF) EmitKey(static_cast<uint16_t>(cp));
  return len;
}

void TInputDecoder::DecodeCsi(const uint8_t* params, size_t len, uint8_t final) {
  if (len > 0 && params[0] == '<') {
    // SGR mouse report: ESC [ < button ; column ; row M (press, motion) or m (release).
    int numbers[3];
    if ((final == 'M' || final == 'm') && ParseNumbers(params + 1, len - 1, numbers, 3) == 3 &&
        numbers[0] >= 0) {
      EmitMouse(numbers[0], numbers[1], numbers[2], final == 'm');
    }
    return;
  }
  int numbers[4] = {-1, -1, -1, -1};
  int count = ParseNumbers(params, len, numbers, 4);
  // Private markers, intermediates and sub-parameters belong to nothing that is a key.
  if (count < 0) return;
  int modifier = count >= 2 ? numbers[1] : -1;
  uint16_t key = 0;
  if (final == '~') {
    key = TildeKey(numbers[0]);
  } else if (final == 'Z') {
    key = kbShiftTab;
    modifier = -1;
  } else {
    key = LetterKey(final);
  }
  EmitKey(ApplyModifier(key, modifier));
}

void TInputDecoder::EmitKey(uint16_t code) {
  if (code != 0) events_.push_back(TEvent::Key(code));
}

// `code` is the xterm button code: bits 0-1 the button (3: released, unknown which), 32 motion,
// 64 and 128 the wheel and extra buttons; x and y are 1-based.
void TInputDecoder::EmitMouse(int code, int x, int y, bool release) {
  if (code & (64 | 128)) return;
  if (x < 1 || y < 1 || x > 32767 || y > 32767) return;
  static constexpr uint8_t kButtons[] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
  uint8_t button = kButtons[code & 3];
  TEvent e;
  e.Mouse.Where = {static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1)};
  if (code & 32) {
    e.What = evMouseMove;
    e.Mouse.Buttons = button;
  } else if (release || button == 0) {
    e.What = evMouseUp;
    // SGR reports name the released button; the legacy form does not, so it releases them all.
    e.Mouse.Buttons = button != 0 ? button : held_;
    held_ &= static_cast<uint8_t>(~e.Mouse.Buttons);
  } else {
    e.What = evMouseDown;
    e.Mouse.Buttons = button;
    held_ |= button;
    if (button == mbLeftButton) {
      // Unsigned difference: the clock values are the caller's and may be anything.
      if (haveClick_ && e.Mouse.Where == clickWhere_ && nowMs_ >= clickMs_ &&
          static_cast<uint64_t>(nowMs_) - static_cast<uint64_t>(clickMs_) <=
              static_cast<uint64_t>(kDoubleClickMs)) {
        e.Mouse.Double = true;
        // A third press starts counting anew rather than making another double click.
        haveClick_ = false;
      } else {
        haveClick_ = true;
        clickWhere_ = e.Mouse.Where;
        clickMs_ = nowMs_;
      }
    } else {
      haveClick_ = false;
    }
  }
  events_.push_back(e);
}
