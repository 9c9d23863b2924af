/*
 * Fills the desktop with a patterned background and steps between its views on cmNext and cmPrev,
 * once the group has passed the event on and no view has cleared it.
 */
#include "ui/desktop.h"

#include "ui/palettes.h"

TBackground::TBackground(const TRect& bounds, char32_t aPattern)
    : TView(bounds), Pattern(aPattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, Pattern, MapColor(1), Size.X);
  WriteLine(0, 0, Size.X, Size.Y, b);
}

TPalette TBackground::GetPalette() const {
  return CBackground;
}

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  Background = new TBackground(GetExtent(), U'░');
  // Inserted first, so it lies beneath the views added later.
  Insert(Background);
}

void TDeskTop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand && (event.Command == cmNext || event.Command == cmPrev)) {
    // cmPrev steps towards the start of Views, cmNext towards its end.
    SelectNext(event.Command == cmPrev);
    ClearEvent(event);
  }
}
