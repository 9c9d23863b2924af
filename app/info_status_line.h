// The status line with a short info text (play time and move count) at its right end, and
// beside it, while the computer is busy, what it is doing.
#pragma once

#include <string>
#include <string_view>

#include "ui/status_line.h"

class TInfoStatusLine : public TStatusLine {
 public:
  TInfoStatusLine(const TRect& bounds, TStatusDef* aDefs);

  // Stores the first 13 characters of the text and of `busy` (empty when the computer is not
  // busy) and redraws the line at once.
  void SetInfoText(std::string_view aText, std::string_view busy = {});
  // The keys as usual, then the info text ending in the second-to-last column, and the busy
  // text one blank left of it.
  void Draw() override;

  static constexpr size_t kMaxInfoText = 13;
  std::string InfoText;
  std::string BusyText;
};
