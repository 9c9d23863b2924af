// The game's own commands.
#pragma once

#include <cstdint>

enum : uint16_t {
  cmNewGame = 101,
  cmRestart = 102,
  cmPause = 103,
  cmSettings = 104,
  // The Extra menu.
  cmTip = 105,
  cmSolve = 106,
  cmUndo = 107,
  cmBestTimes = 108,
  cmRedo = 109,
  // The tile at (row, column) sends cmTileBase + (row - 1) * 5 + (column - 1).
  cmTileBase = 200,
};
