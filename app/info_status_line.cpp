#include "app/info_status_line.h"

TInfoStatusLine::TInfoStatusLine(const TRect& bounds, TStatusDef* aDefs)
    : TStatusLine(bounds, aDefs) {}

void TInfoStatusLine::SetInfoText(std::string_view aText) {
  InfoText = std::string(aText.substr(0, kMaxInfoText));
  // Drawn directly: the line is never covered, and the text must show at once.
  Draw();
}

void TInfoStatusLine::Draw() {
  TStatusLine::Draw();
  TRect r = GetExtent();
  WriteStr(r.B.X - static_cast<int>(InfoText.size()) - 1, r.A.Y, InfoText, 1);
}
