// Boards for the solver's tests and benchmark: random solvable ones from a seeded draw, the
// cells of a board as bytes, and whether moves order a board.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/puzzle.h"

// A random permutation of an n x n board, drawn again until it can be solved.
inline TPuzzle RandomSolvable(int16_t n, std::mt19937& rng) {
  for (;;) {
    int16_t values[kMaxBoardSize * kMaxBoardSize + 1];
    RandomPermutation(
        n, [&](int m) { return static_cast<int>(rng() % m); }, values);
    TPuzzle p(n);
    p.Assign(values + 1, n * n);
    if (p.IsSolvable()) return p;
  }
}

// Whether `moves` can all be made on `p` and leave it ordered.
inline bool Solves(TPuzzle p, const std::vector<TMove>& moves) {
  for (TMove m : moves) {
    if (!p.Slide(m)) return false;
  }
  return p.IsSolved();
}

// The tiles of the cells, row by row, 0 for the hole.
inline std::vector<int8_t> CellBytes(const TPuzzle& p) {
  std::vector<int8_t> cells;
  for (int k = 1; k <= p.CellCount(); ++k) cells.push_back(static_cast<int8_t>(p.AtCell(k)));
  return cells;
}
