// The status line with a short info text (play time and move count) at its right end.
#pragma once

#include <string>

#include "ui/status_line.h"

class TInfoStatusLine : public TStatusLine {
 public:
  TInfoStatusLine(const TRect& bounds, TStatusDef* aDefs);

  // Stores the first 13 characters of the text and redraws the line at once.
  void SetInfoText(std::string_view aText);
  // The keys as usual, then the info text ending in the second-to-last column.
  void Draw() override;

  static constexpr size_t kMaxInfoText = 13;
  std::string InfoText;
};
