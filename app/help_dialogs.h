// The two help dialogs: the explanation of the game and the about box.
#pragma once

#include <span>
#include <string_view>

#include "ui/window.h"

extern const std::string_view ExplainText;
// What the items of the Extra menu do, one paragraph each.
extern const std::string_view ExtraHelpTexts[5];
extern const std::string_view AboutText;

// A dialog centred in the desktop with one block of text and an OK button.
class TTextDialog : public TDialog {
 public:
  TTextDialog(int16_t aWidth, int16_t aHeight, std::string_view aTitle, std::string_view aText);
  // The same with paragraphs (each a static text of its own, an empty row after each), and
  // as high as they need.
  TTextDialog(int16_t aWidth, std::string_view aTitle, std::span<const std::string_view> texts);
};
