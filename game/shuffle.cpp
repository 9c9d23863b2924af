#include "game/game_window.h"
#include "ui/system.h"

void TGameWindow::Shuffle() {
  // Direction d moves the tile that lies at the hole minus (DRow, DCol), like the arrow keys
  // Left, Right, Up and Down.
  static constexpr int16_t kDirections[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
  Shuffling = true;
  // Every step is a real move, so the result can always be solved. A pass that happens to
  // end on the ordered board is followed by a whole new pass.
  do {
    int16_t count = 0;
    while (count < 100 * BoardSize) {
      const auto& d = kDirections[Random(4)];
      if (SlideTile(d[0], d[1])) ++count;
    }
  } while (Board->IsSolved());
  Shuffling = false;
}
