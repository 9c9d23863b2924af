#include "app/info_status_line.h"

TInfoStatusLine::TInfoStatusLine(const TRect& bounds, TStatusDef* aDefs)
    : TStatusLine(bounds, aDefs) {}

void TInfoStatusLine::SetInfoText(std::string_view aText, std::string_view busy) {
  InfoText = std::string(aText.substr(0, kMaxInfoText));
  BusyText = std::string(busy.substr(0, kMaxInfoText));
  // Drawn directly: the line is never covered, and the text must show at once.
  Draw();
}

void TInfoStatusLine::Draw() {
  TStatusLine::Draw();
  TRect r = GetExtent();
  int x = r.B.X - static_cast<int>(InfoText.size()) - 1;
  WriteStr(x, r.A.Y, InfoText, 1);
  if (BusyText.empty()) return;
  if (!InfoText.empty()) --x;
  WriteStr(x - static_cast<int>(BusyText.size()), r.A.Y, BusyText, 1);
}
