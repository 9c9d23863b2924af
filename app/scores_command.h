// getorde --scores: the best times on standard output, without a terminal.
#pragma once

#include <cstdio>

// Prints one line per entry, 3x3 before 4x4 before 5x5 and best first, e.g.
// "4x4  1     01:23    57 stappen  2026-12-22"; nothing when there are none. Returns the
// exit status: 0, or 1 with a message on `err` when the scores file cannot be read (it is
// left where it is: only the game moves an unreadable file aside).
int RunScoresCommand(std::FILE* out, std::FILE* err);
