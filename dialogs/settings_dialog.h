// The settings dialog: board size, solvability and the two display options.
#pragma once

#include <cstdint>

#include "ui/window.h"

// The record exchanged with the dialog: the marked size (0 = 3x3, 1 = 4x4, 2 = 5x5), then
// the option bits (1 = must be solvable, 2 = show moves, 4 = show time).
struct TSettingsData {
  uint16_t SizeIndex;
  uint16_t OptionBits;
};

class TSettingsDialog : public TDialog {
 public:
  // `bounds` in the desktop's coordinates; the focus starts on the size buttons.
  explicit TSettingsDialog(const TRect& bounds);
};
