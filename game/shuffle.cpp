#include "game/game_window.h"
#include "ui/system.h"

void TGameWindow::Shuffle() {
  // A draw d moves the tile that lies at the hole minus kDirections[d], as the arrow keys do.
  Shuffling = true;
  // Every step is a real move, so the result can always be solved. A pass that happens to
  // end on the ordered board is followed by a whole new pass.
  do {
    int16_t count = 0;
    while (count < 100 * BoardSize) {
      const TDirection& d = kDirections[Random(4)];
      if (SlideTile(d.DRow, d.DCol)) ++count;
    }
  } while (Board->IsSolved());
  Shuffling = false;
}
