#include "ui/terminal_output.h"

#include <charconv>

#include "ui/text.h"

namespace {

// PC colour order (blue 1, green 2, cyan 3, red 4, ...) to ANSI order (red 1, green 2, ...).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

// SGR parameter of a PC colour: 30-37 / 90-97 for the foreground, 40-47 / 100-107 for the
// background.
int SgrColour(int pc, bool background) {
  int base = (pc & 8) ? 90 : 30;
  if (background) base += 10;
  return base + kPcToAnsi[pc & 7];
}

struct TRange {
  char32_t First;
  char32_t Last;
};

bool InRanges(char32_t ch, const TRange* ranges, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (ch >= ranges[i].First && ch <= ranges[i].Last) return true;
  }
  return false;
}

// Characters that take no cell of their own: combining marks, zero-width and format characters.
constexpr TRange kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x2028, 0x202E}, {0x2060, 0x206F}, {0x20D0, 0x20FF},   {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF},
};

// Characters that terminals draw two cells wide: East Asian wide and fullwidth forms, emoji.
constexpr TRange kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

}  // namespace

char TTerminalOutput::AsciiFor(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  // Box drawing, U+2500..U+257F: single horizontal lines are '-', double ones '=', vertical
  // lines '|', corners and junctions '+'.
  if (ch >= 0x2500 && ch <= 0x257F) {
    static constexpr char kTail[] = "+/\\X-|-|-|-|-|-|";  // 2570-257F
    if (ch >= 0x2570) return kTail[ch - 0x2570];
    static constexpr char kHead[] =
        "--||--||--||++++"   // 2500-250F
        "++++++++++++++++"   // 2510-251F
        "++++++++++++++++"   // 2520-252F
        "++++++++++++++++"   // 2530-253F
        "++++++++++++--||"   // 2540-254F
        "=|++++++++++++++"   // 2550-255F
        "++++++++++++++++";  // 2560-256F
    return kHead[ch - 0x2500];
  }
  switch (ch) {
    case 0x2591:  // ░
      return ':';
    case 0x2592:  // ▒
    case 0x2593:  // ▓
    case 0x2588:  // █
    case 0x25A0:  // ■
      return '#';
    case 0x2580:  // ▀
      return '"';
    case 0x2584:  // ▄
      return '_';
    case 0x258C:  // ▌
    case 0x2590:  // ▐
      return '|';
    case 0x2022:  // •
      return '*';
    case 0x00B7:  // ·
    case 0x2219:  // ∙
      return '.';
    case 0x25B2:  // ▲
    case 0x2191:  // ↑
      return '^';
    case 0x25BC:  // ▼
    case 0x2193:  // ↓
      return 'v';
    case 0x25BA:  // ►
    case 0x25B6:  // ▶
    case 0x2192:  // →
      return '>';
    case 0x25C4:  // ◄
    case 0x25C0:  // ◀
    case 0x2190:  // ←
      return '<';
    case 0x2261:  // ≡
      return '=';
    case 0x00A0:  // no-break space
      return ' ';
    default:
      return '?';
  }
}

char32_t TTerminalOutput::Printable(char32_t ch) {
  if (ch == 0) return U' ';
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return U'?';
  if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) return U'?';
  if (ch >= 0x300 &&
      (InRanges(ch, kZeroWidth, std::size(kZeroWidth)) || InRanges(ch, kWide, std::size(kWide)))) {
    return U'?';
  }
  return ch;
}

std::string TTerminalOutput::Sgr(uint8_t attr, TColourMode mode, const TTerminalCaps& caps) {
  int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  std::string out;
  if (mode == TColourMode::Sixteen) {
    AppendNumber(out, SgrColour(fg, false));
    out += ';';
    AppendNumber(out, SgrColour(attr >> 4, true));
    return out;
  }
  out = "0";
  auto add = [&out](bool on, const char* param) {
    if (on) out += param;
  };
  if (mode == TColourMode::Mono) {
    add(bg != 0 && caps.Reverse, ";7");
    add(fg == 0x08 && caps.Dim, ";2");
    add(fg > 0x08 && caps.Bold, ";1");
    add((fg & 7) == 1 && caps.Underline, ";4");
    return out;
  }
  // Green, cyan, brown and grey backgrounds are light: black stands out on them, white on
  // the others.
  const bool lightBg = bg == 2 || bg == 3 || bg == 6 || bg == 7;
  bool bold = (fg & 8) != 0;
  if (fg == 0x08) {
    // Dark grey: black made brighter by bold, or on a dark background the grey of the 8.
    fg = lightBg ? 0 : 7;
    bold = lightBg;
  } else if ((fg & 7) == bg) {
    fg = lightBg ? 0 : 7;
  }
  add(bold && caps.Bold, ";1");
  out += ';';
  AppendNumber(out, SgrColour(fg & 7, false));
  out += ';';
  AppendNumber(out, SgrColour(bg, true));
  return out;
}

void TTerminalOutput::SetColours(TColourMode mode, const TTerminalCaps& caps) {
  mode_ = mode;
  caps_ = caps;
  valid_ = false;
}

void TTerminalOutput::SetUtf8(bool utf8) {
  if (utf8 != utf8_) valid_ = false;
  utf8_ = utf8;
}

std::string TTerminalOutput::Render(const TScreenBuffer& screen) {
  std::string out;
  bool full = !valid_ || screen.Width != shown_.Width || screen.Height != shown_.Height;
  if (!full && screen.Cells == shown_.Cells) return out;
  if (cut_) out += '\x18';
  cut_ = false;
  out += kSyncBegin;
  if (full) {
    // Clearing also covers any part of the terminal the buffer does not reach.
    out += "\x1b[0m\x1b[2J";
    attr_ = -1;
    cursorX_ = cursorY_ = -1;
  }
  for (int y = 0; y < screen.Height; ++y) {
    for (int x = 0; x < screen.Width; ++x) {
      const TScreenCell& cell = screen.At(x, y);
      if (!full && cell == shown_.At(x, y)) continue;
      MoveTo(out, x, y);
      if (!utf8_ && (cell.Ch == U'█' || cell.Ch == U'▀' || cell.Ch == U'▄')) {
        // No ASCII character looks like a block: a blank in the block's colour does, so that
        // shadows stay solid instead of turning into rows of punctuation.
        SetAttr(out, static_cast<uint8_t>((cell.Attr & 0x0F) * 0x11));
        PutChar(out, U' ');
      } else {
        SetAttr(out, cell.Attr);
        PutChar(out, cell.Ch);
      }
      // Without auto-wrap the cursor stays in the last column, and some terminals keep a
      // pending wrap there: its position is best not relied on.
      cursorX_ = x + 1 < screen.Width ? x + 1 : -1;
    }
  }
  out += kSyncEnd;
  shown_ = screen;
  valid_ = true;
  return out;
}

bool TTerminalOutput::Present(const TScreenBuffer& screen,
                              const std::function<bool(const std::string&)>& write) {
  std::string bytes = Render(screen);
  if (bytes.empty() || write(bytes)) return true;
  valid_ = false;
  cut_ = true;
  return false;
}

void TTerminalOutput::MoveTo(std::string& out, int x, int y) {
  if (x == cursorX_ && y == cursorY_) return;
  out += "\x1b[";
  AppendNumber(out, y + 1);
  out += ';';
  AppendNumber(out, x + 1);
  out += 'H';
  cursorX_ = x;
  cursorY_ = y;
}

void TTerminalOutput::SetAttr(std::string& out, uint8_t attr) {
  if (attr == attr_) return;
  if (mode_ != TColourMode::Sixteen) {
    // Bold and the other attributes are switched off only by a reset: each change starts
    // with one.
    out += "\x1b[";
    out += Sgr(attr, mode_, caps_);
    out += 'm';
    attr_ = attr;
    return;
  }
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  bool fgChanged = attr_ < 0 || fg != (attr_ & 0x0F);
  bool bgChanged = attr_ < 0 || bg != (attr_ >> 4);
  out += "\x1b[";
  if (fgChanged) AppendNumber(out, SgrColour(fg, false));
  if (fgChanged && bgChanged) out += ';';
  if (bgChanged) AppendNumber(out, SgrColour(bg, true));
  out += 'm';
  attr_ = attr;
}

void TTerminalOutput::PutChar(std::string& out, char32_t ch) {
  ch = Printable(ch);
  if (utf8_) {
    AppendUtf8(out, ch);
  } else {
    out += AsciiFor(ch);
  }
}
