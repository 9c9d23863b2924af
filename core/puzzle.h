// The puzzle's rules without any view: the cells of an n x n board, moves, the solved and
// solvable tests, and the ways a new board is made, with the random draw passed in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

// The largest board size; board arrays hold this many rows and columns, indexed from 1.
constexpr int16_t kMaxBoardSize = 5;

// A way a tile moves: one step of (DRow, DCol).
struct TDirection {
  int16_t DRow;
  int16_t DCol;
};

// Left, right, up and down, in this order: the order of the arrow keys, of the shuffle's
// random draw, and of the neighbours a clicked tile tries. Index d names the move in which
// the tile at the hole minus kDirections[d] slides into the hole.
inline constexpr TDirection kDirections[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
enum TMove : int8_t { mvLeft = 0, mvRight = 1, mvUp = 2, mvDown = 3, mvNone = -1 };

// The move that takes back `move`.
constexpr TMove Opposite(TMove move) {
  return static_cast<TMove>(move ^ 1);
}

// The letter of a move as the arrow key that makes it: L, R, U or D ('?' for mvNone).
char MoveLetter(TMove move);
// The move of one of those letters; mvNone for any other character.
TMove MoveFromLetter(char letter);

struct TCell {
  int16_t Row = 0;
  int16_t Col = 0;
  friend bool operator==(const TCell&, const TCell&) = default;
};

// A uniform draw from 0 ... m - 1.
using TRandomDraw = std::function<int(int)>;

class TPuzzle {
 public:
  // The ordered board of size n (3 ... 5): k in cell k, the hole in cell n * n.
  explicit TPuzzle(int16_t n = 4);
  // A board with the given values in cell order (`values[0]` for cell 1); false when they
  // are not each of 0 ... n * n - 1 exactly once, with the board left as it was.
  bool Assign(const int16_t* values, int count);

  int16_t Size() const { return N; }
  int CellCount() const { return N * N; }
  // The value of cell (row, col), both from 1; 0 is the hole.
  int16_t At(int16_t row, int16_t col) const { return Cells[Index(row, col)]; }
  // The value in cell number k = (row - 1) * n + col.
  int16_t AtCell(int k) const { return Cells[k - 1]; }
  TCell Hole() const { return HoleCell; }

  // The cell whose tile `move` would slide into the hole; Row 0 when it lies off the board.
  TCell Source(TMove move) const;
  // Slides the tile at the hole minus kDirections[move] into the hole; false, with nothing
  // changed, when that cell lies off the board.
  bool Slide(TMove move);
  // The move a click on (row, col) means: the tile slides into the hole when the hole is one
  // of its neighbours, tried in the order of kDirections. mvNone for the hole itself, for a
  // tile with no hole beside it and for a cell off the board.
  TMove ClickMove(int16_t row, int16_t col) const;

  bool IsSolved() const;
  // Whether the ordered board can be reached by moves: the parity of the permutation of the
  // numbered tiles, corrected by the hole's row distance from the bottom on even widths.
  bool IsSolvable() const;

  friend bool operator==(const TPuzzle& a, const TPuzzle& b) {
    return a.N == b.N && a.Cells == b.Cells;
  }

 private:
  int Index(int16_t row, int16_t col) const { return (row - 1) * N + (col - 1); }

  int16_t N;
  TCell HoleCell;
  std::array<int16_t, kMaxBoardSize * kMaxBoardSize> Cells{};
};

// The starting values of a random permutation of n * n cells, never the ordered one, in
// `values[1 ... n * n]` (slot k for cell k). It may have no solution.
void RandomPermutation(int16_t n, const TRandomDraw& draw, int16_t* values);

// Mixes `puzzle` by passes of 100 * n successful random moves until a pass ends on a board
// that is not ordered. Every step is a real move, so the result can always be solved.
// `onMove` is told each successful move (the game window uses it to move its tiles).
void ShuffleByMoves(TPuzzle& puzzle, const TRandomDraw& draw,
                    const std::function<void(TMove)>& onMove = {});
