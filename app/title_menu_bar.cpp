/*
 * Writes the title over the finished menu bar; on 80 columns it starts at (80 - 16) / 2 = 32.
 */
#include "app/title_menu_bar.h"

namespace {

constexpr char kTitle[] = "Getallenordenaar";
constexpr int16_t kTitleLength = 16;

}  // namespace

int16_t CenterX(const TRect& r, int16_t len) {
  return static_cast<int16_t>((r.B.X - r.A.X - len) / 2);
}

void TTitleMenuBar::Draw() {
  TMenuBar::Draw();
  TRect r = GetExtent();
  WriteStr(CenterX(r, kTitleLength), r.A.Y, kTitle, 1);
}
