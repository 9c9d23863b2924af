// The desktop: the area between the menu bar and the status line, with its pattern.
#pragma once

#include "ui/group.h"

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, char32_t aPattern);
  void Draw() override;
  TPalette GetPalette() const override;

  char32_t Pattern;
};

class TDeskTop : public TGroup {
 public:
  explicit TDeskTop(const TRect& bounds);
  void HandleEvent(TEvent& event) override;

  TBackground* Background = nullptr;
};
