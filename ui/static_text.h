// TStaticText: a block of text, wrapped at word boundaries to the view's width.
// Code 13 ends a line; code 3 at the start of a line centres that line (and the lines it
// wraps into, up to the next code 13).
#pragma once

#include <string>

#include "ui/view.h"

// A static text keeps at most this many characters (code points).
constexpr size_t kMaxStaticText = 255;

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string_view aText);

  void Draw() override;
  TPalette GetPalette() const override;
  virtual std::string GetText() const;
  // How many rows `text` takes when wrapped as this view wraps it, `width` columns wide.
  static int LineCount(std::string_view text, int width);

  std::string Text;
};
