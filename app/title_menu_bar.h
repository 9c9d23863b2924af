// The menu bar with the program's title centred on it.
#pragma once

#include <cstdint>

#include "ui/menu.h"

// The column at which a text of `len` columns stands centred in r.
int16_t CenterX(const TRect& r, int16_t len);

class TTitleMenuBar : public TMenuBar {
 public:
  using TMenuBar::TMenuBar;
  // The bar as usual, then the title over it, so that it survives every redraw.
  void Draw() override;
};
