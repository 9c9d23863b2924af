// The application's commands, its menu tree and its status keys, defined once for the
// program and its tests.
#pragma once

#include <cstdint>

#include "ui/menu.h"
#include "ui/status_line.h"

enum : uint16_t {
  cmExplain = 111,
  cmAbout = 112,
  cmExplainExtra = 113,
};

// "Spel", "Extra" and "Help" with their items.
TMenu* NewPuzzleMenus();
// The status keys: F1 Uitleg, F10 Menu, Alt+P Pauze, Alt+X Afsluiten, then the standard keys.
TStatusDef* NewPuzzleStatusDefs();
