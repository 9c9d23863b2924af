#include "core/puzzle.h"

#include <algorithm>

namespace {
constexpr char kMoveLetters[4] = {'L', 'R', 'U', 'D'};
}  // namespace

char MoveLetter(TMove move) {
  return move >= mvLeft && move <= mvDown ? kMoveLetters[move] : '?';
}

TMove MoveFromLetter(char letter) {
  for (int d = 0; d < 4; ++d) {
    if (kMoveLetters[d] == letter) return static_cast<TMove>(d);
  }
  return mvNone;
}

TPuzzle::TPuzzle(int16_t n) : N(std::clamp<int16_t>(n, 3, kMaxBoardSize)) {
  for (int k = 1; k < CellCount(); ++k) Cells[k - 1] = static_cast<int16_t>(k);
  Cells[CellCount() - 1] = 0;
  HoleCell = {N, N};
}

bool TPuzzle::Assign(const int16_t* values, int count) {
  if (count != CellCount()) return false;
  std::array<bool, kMaxBoardSize * kMaxBoardSize> seen{};
  for (int i = 0; i < count; ++i) {
    if (values[i] < 0 || values[i] >= count || seen[values[i]]) return false;
    seen[values[i]] = true;
  }
  for (int i = 0; i < count; ++i) {
    Cells[i] = values[i];
    if (values[i] == 0)
      HoleCell = {static_cast<int16_t>(i / N + 1), static_cast<int16_t>(i % N + 1)};
  }
  return true;
}

TCell TPuzzle::Source(TMove move) const {
  if (move < mvLeft || move > mvDown) return {};
  const TDirection& d = kDirections[move];
  TCell from{static_cast<int16_t>(HoleCell.Row - d.DRow),
             static_cast<int16_t>(HoleCell.Col - d.DCol)};
  if (from.Row < 1 || from.Row > N || from.Col < 1 || from.Col > N) return {};
  return from;
}

bool TPuzzle::Slide(TMove move) {
  TCell from = Source(move);
  if (from.Row == 0) return false;
  std::swap(Cells[Index(HoleCell.Row, HoleCell.Col)], Cells[Index(from.Row, from.Col)]);
  HoleCell = from;
  return true;
}

TMove TPuzzle::ClickMove(int16_t row, int16_t col) const {
  if (row < 1 || row > N || col < 1 || col > N || At(row, col) == 0) return mvNone;
  for (int d = 0; d < 4; ++d) {
    if (row + kDirections[d].DRow == HoleCell.Row && col + kDirections[d].DCol == HoleCell.Col)
      return static_cast<TMove>(d);
  }
  return mvNone;
}

bool TPuzzle::IsSolved() const {
  for (int k = CellCount() - 1; k >= 1; --k) {
    if (Cells[k - 1] != k) return false;
  }
  return true;
}

bool TPuzzle::IsSolvable() const {
  // Every move changes the permutation of the numbered tiles by a cycle of length 1 (sideways)
  // or n (up and down), so on odd widths its parity never changes. On even widths a vertical
  // move flips it and moves the hole one row, so parity plus the hole's row distance from the
  // bottom is what stays; the ordered board has both at zero.
  int inversions = 0;
  for (int i = 0; i < CellCount(); ++i) {
    if (Cells[i] == 0) continue;
    for (int j = i + 1; j < CellCount(); ++j) {
      if (Cells[j] != 0 && Cells[j] < Cells[i]) ++inversions;
    }
  }
  if (N % 2 == 1) return inversions % 2 == 0;
  return (inversions + (N - HoleCell.Row)) % 2 == 0;
}

void RandomPermutation(int16_t n, const TRandomDraw& draw, int16_t* values) {
  const int cells = n * n;
  auto ordered = [&] {
    for (int k = 1; k < cells; ++k) {
      if (values[k] != k) return false;
    }
    return values[cells] == 0;
  };
  // Each value in turn walks s steps on from where the last one went, passing over the
  // slots already taken, and lands in the next free slot. Value 0 walks like the others but
  // leaves its slot free, so it ends in the slot that is still free after the last value.
  do {
    std::fill(values + 1, values + cells + 1, int16_t{0});
    int cursor = cells;
    for (int v = 0; v < cells; ++v) {
      int s = draw(cells - 1) + 2;
      for (int step = 0; step < s; ++step) {
        do {
          cursor = cursor % cells + 1;
        } while (values[cursor] != 0);
      }
      values[cursor] = static_cast<int16_t>(v);
    }
  } while (ordered());
}

void ShuffleByMoves(TPuzzle& puzzle, const TRandomDraw& draw,
                    const std::function<void(TMove)>& onMove) {
  // A draw whose move is impossible is spent but not counted. A pass that happens to end on
  // the ordered board is followed by a whole new pass.
  do {
    int16_t count = 0;
    while (count < 100 * puzzle.Size()) {
      TMove move = static_cast<TMove>(draw(4));
      if (!puzzle.Slide(move)) continue;
      ++count;
      if (onMove) onMove(move);
    }
  } while (puzzle.IsSolved());
}
