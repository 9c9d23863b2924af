// TFramedText: a static text around which the owning window's frame draws a single-line
// border, just outside the view's bounds. Inside a plain group no border is drawn.
#pragma once

#include <string_view>

#include "ui/static_text.h"

class TFramedText : public TStaticText {
 public:
  // Keeps the first 80 characters of the text.
  TFramedText(const TRect& bounds, std::string_view text);
};
