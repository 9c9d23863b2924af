// The two help dialogs: the explanation of the game and the about box.
#pragma once

#include <string_view>

#include "ui/window.h"

extern const std::string_view ExplainText;
extern const std::string_view ExtraHelpText;
extern const std::string_view AboutText;

// A dialog centred in the desktop with one block of text and an OK button.
class TTextDialog : public TDialog {
 public:
  TTextDialog(int16_t aWidth, int16_t aHeight, std::string_view aTitle, std::string_view aText);
};
