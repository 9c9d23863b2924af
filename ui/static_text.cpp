#include "ui/static_text.h"

#include "ui/palettes.h"
#include "ui/text.h"

TStaticText::TStaticText(const TRect& bounds, std::string_view aText)
    : TView(bounds), Text(FirstCodePoints(aText, kMaxStaticText)) {}

TPalette TStaticText::GetPalette() const {
  return CStaticText;
}

std::string TStaticText::GetText() const {
  return Text;
}

namespace {

// One row of wrapped text: `count` code points from `start`, centred or not.
struct TTextLine {
  int Start = 0;
  int Count = 0;
  bool Center = false;
};

// The next row of `s` from `p` for a width of `w` (> 0); moves `p` past it. `center` carries
// a centring code over to the rows a line wraps into.
TTextLine NextLine(const std::u32string& s, int& p, bool& center, int w) {
  const int len = static_cast<int>(s.size());
  if (s[p] == 3) {
    center = true;
    ++p;
  }
  // Take whole words while they fit; `lastBreak` is where the last word that fits ends.
  int start = p, lastBreak;
  do {
    lastBreak = p;
    while (p < len && s[p] == U' ') ++p;
    while (p < len && s[p] != U' ' && s[p] != 13) ++p;
  } while (p < len && p < start + w && s[p] != 13);
  if (p > start + w) p = lastBreak > start ? lastBreak : start + w;
  TTextLine line{start, p - start, center};
  while (p < len && s[p] == U' ') ++p;
  if (p < len && s[p] == 13) {
    center = false;
    ++p;
    if (p < len && s[p] == 10) ++p;
  }
  return line;
}

}  // namespace

int TStaticText::LineCount(std::string_view text, int width) {
  const std::u32string s = DecodeUtf8(FirstCodePoints(text, kMaxStaticText));
  if (width <= 0) return 0;
  int p = 0, rows = 0;
  bool center = false;
  while (p < static_cast<int>(s.size())) {
    NextLine(s, p, center, width);
    ++rows;
  }
  return rows;
}

void TStaticText::Draw() {
  uint8_t color = MapColor(1);
  // Wrapping and centring count columns, so they work on code points.
  const std::u32string s = DecodeUtf8(GetText());
  const int len = static_cast<int>(s.size());
  const int w = Size.X;
  int p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < Size.Y; ++y) {
    b.MoveChar(0, U' ', color, w);
    if (p < len && w > 0) {
      const TTextLine line = NextLine(s, p, center, w);
      const int x = line.Center ? (w - line.Count) / 2 : 0;
      for (int i = 0; i < line.Count; ++i) b.PutChar(x + i, s[line.Start + i]);
    }
    WriteLine(0, y, w, 1, b);
  }
}
