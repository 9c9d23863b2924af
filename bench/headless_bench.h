// Measurements of the game in-process, on the headless driver: the rate of moves, and the
// bytes the terminal driver's frame differ would write for a move, a click and a repaint.
#pragma once

#include <string>

struct TMoveRate {
  double MovesPerSecond = 0;
  long Moves = 0;
  std::string Error;  // empty when the run went as planned
};

// Left and Right alternating on a 4x4 board with the hole at (2, 2), queued in batches so that
// the program runs its event loop without waiting, for about `seconds`.
TMoveRate MeasureMoveRate(double seconds);

struct THeadlessBytes {
  long Arrow = -1;    // one arrow-key move
  long Click = -1;    // one tile click
  long Repaint = -1;  // Ctrl+L
  int ArrowCells = -1;
  int ClickCells = -1;
  std::string Error;
};

// The bytes the frame differ produces on an 80x25 screen for an n x n board, the clock
// running (the headless clock stands still, so no time updates mix in).
THeadlessBytes MeasureHeadlessBytes(int n);
