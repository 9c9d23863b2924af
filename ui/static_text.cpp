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
      int n = p - start;
      int x = center ? (w - n) / 2 : 0;
      for (int i = 0; i < n; ++i) b.PutChar(x + i, s[start + i]);
      while (p < len && s[p] == U' ') ++p;
      if (p < len && s[p] == 13) {
        center = false;
        ++p;
        if (p < len && s[p] == 10) ++p;
      }
    }
    WriteLine(0, y, w, 1, b);
  }
}
