// TFrame: the border of a window, with its title and close icon, and the single-line
// borders around the window's subviews that have ofFramed. It covers the whole window and
// paints the window's background.
#pragma once

#include "ui/view.h"

class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  void SetState(uint16_t aState, bool enable) override;

  // The columns of the close icon on the top line.
  static constexpr int kCloseIconX = 2;
  static constexpr int kCloseIconWidth = 3;
};
