// `getorde --solve [--stats]`: solves the boards on standard input, one per line, without a
// terminal.
#pragma once

#include <iosfwd>

class TSolver;

// Reads boards from `in` and writes one line for each to `out`: the number of moves and the
// moves as L R U D ("-" for none), or "unsolvable", or "error" for a line that is no board,
// which is also explained on `err` with its line number. Lines holding only blanks are
// skipped. With `stats` the line also tells whether the moves are known to be shortest, the
// nodes expanded and the milliseconds taken. Returns 0 when every line was a board, else 1.
int SolveBoards(std::istream& in, std::ostream& out, std::ostream& err, bool stats,
                TSolver& solver);

// Handles a command line that asks for --solve or --stats; false, with nothing done, for any
// other. `status` gets the exit status: that of SolveBoards, or 2 for a wrong combination.
bool RunSolveCommandLine(int argc, char** argv, int* status);
