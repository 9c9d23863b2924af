#include "game/board.h"

#include <algorithm>

#include "game/commands.h"
#include "ui/system.h"
#include "ui/text.h"

uint16_t TileCommand(int16_t row, int16_t column) {
  return static_cast<uint16_t>(194 + 5 * row + column);
}

int16_t CommandRow(uint16_t command) {
  return command < cmTileBase ? 0 : static_cast<int16_t>((command - cmTileBase) / 5 + 1);
}

int16_t CommandCol(uint16_t command) {
  return command < cmTileBase ? 0 : static_cast<int16_t>((command - cmTileBase) % 5 + 1);
}

// ---- TArrangement, TBoardFrame -------------------------------------------------------------

TArrangement::TArrangement(int16_t n, bool permute) {
  const int cells = n * n;
  if (permute) {
    RandomPermutation(n, Random, Values);
    return;
  }
  for (int k = 1; k < cells; ++k) Values[k] = static_cast<int16_t>(k);
  Values[cells] = 0;
}

TBoardFrame::TBoardFrame(TRect bounds) : TFramedText(bounds, "") {}

// ---- TTile ----------------------------------------------------------------------------------

namespace {

// Like the button palette, but default, focused and disabled tiles look like normal ones.
constexpr std::string_view kTilePalette{"\x0A\x0A\x0A\x0A\x0E\x0E\x0E\x0F", 8};

}  // namespace

TTile::TTile(const TRect& bounds, int16_t row, int16_t column, int16_t value)
    : TButton(bounds, "  ", TileCommand(row, column), bfNormal), Row(row), Col(column) {
  Clear();
  SetValue(value);
}

TPalette TTile::GetPalette() const {
  return kTilePalette;
}

bool TTile::SetValue(int16_t value) {
  if (Value > 0) return false;
  Value = value;
  // The empty tile keeps its blank title, so that the title always matches the value.
  std::string digits = value > 0 ? IntToStr(value, 2) : std::string("  ");
  Title[0] = digits[digits.size() - 2];
  Title[1] = digits[digits.size() - 1];
  Reveal();
  return true;
}

void TTile::Clear() {
  Value = 0;
  Title[0] = ' ';
  Title[1] = ' ';
  Hide();
}

void TTile::Reveal() {
  if (Value > 0) Show();
}

// ---- TBoard ---------------------------------------------------------------------------------

TBoardLayout::TBoardLayout(const TRect& offered, int16_t n) {
  const int dx = offered.B.X - offered.A.X, dy = offered.B.Y - offered.A.Y;
  const int cx = offered.A.X + dx / 2, cy = offered.A.Y + dy / 2;
  // A space smaller than nothing (a screen shrunk below the window's margins) lays the board
  // out as for an empty space.
  HalfWidth = static_cast<int16_t>(std::max(0, dx / (2 * n)));
  HalfHeight = static_cast<int16_t>(std::max(0, dy / (2 * n)));
  const int x0 = cx - HalfWidth * n, y0 = cy - HalfHeight * n;
  Bounds = TRect(x0, y0, x0 + 2 * HalfWidth * n + 1, y0 + 2 * HalfHeight * n + 1);
}

TRect TBoardLayout::TileBounds(int16_t row, int16_t column) const {
  return TRect(1 + 2 * HalfWidth * (column - 1), 1 + 2 * HalfHeight * (row - 1),
               1 + 2 * HalfWidth * column, 1 + 2 * HalfHeight * row);
}

TBoard::TBoard(const TRect& bounds, int16_t n, bool permute)
    : TGroup(TBoardLayout(bounds, n).Bounds), BoardSize(n), Puzzle(n) {
  TBoardLayout layout(bounds, n);
  Frame = new TBoardFrame(GetExtent());
  Insert(Frame);
  TArrangement arrangement(n, permute);
  Puzzle.Assign(arrangement.Values + 1, n * n);
  for (int16_t row = 1; row <= n; ++row) {
    for (int16_t col = 1; col <= n; ++col) {
      TTile* tile = new TTile(layout.TileBounds(row, col), row, col,
                              arrangement.Get(static_cast<int16_t>((row - 1) * n + col)));
      Tiles[row][col] = tile;
      Insert(tile);
    }
  }
}

TBoard::~TBoard() {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      Delete(Tiles[row][col]);
      delete Tiles[row][col];
      Tiles[row][col] = nullptr;
    }
  }
}

void TBoard::Relayout(const TRect& bounds) {
  TBoardLayout layout(bounds, BoardSize);
  SetBounds(layout.Bounds);
  Frame->SetBounds(GetExtent());
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col)
      Tiles[row][col]->SetBounds(layout.TileBounds(row, col));
  }
}

void TBoard::SaveStart() {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) StartValues[row][col] = Puzzle.At(row, col);
  }
}

void TBoard::RestoreStart() {
  int16_t values[kMaxBoardSize * kMaxBoardSize];
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col)
      values[(row - 1) * BoardSize + col - 1] = StartValues[row][col];
  }
  // Before the first SaveStart the values are all 0, which is no board: nothing changes then.
  if (!Puzzle.Assign(values, BoardSize * BoardSize)) return;
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      Tiles[row][col]->Clear();
      Tiles[row][col]->SetValue(Puzzle.At(row, col));
    }
  }
}

bool TBoard::IsSolved() const {
  return Puzzle.IsSolved();
}

TTile* TBoard::FindHole() const {
  TCell hole = Puzzle.Hole();
  return Tiles[hole.Row][hole.Col];
}

bool TBoard::Slide(TMove move) {
  TCell hole = Puzzle.Hole(), from = Puzzle.Source(move);
  if (from.Row == 0) return false;
  Puzzle.Slide(move);
  Tiles[hole.Row][hole.Col]->SetValue(Tiles[from.Row][from.Col]->Value);
  Tiles[from.Row][from.Col]->Clear();
  return true;
}

void TBoard::SetPuzzle(const TPuzzle& puzzle) {
  if (puzzle.Size() != BoardSize) return;
  Puzzle = puzzle;
  SyncTiles();
}

void TBoard::SyncTiles() {
  // Clear first, so that each number is stored on a tile that is empty by then.
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      if (Tiles[row][col]->Value != Puzzle.At(row, col)) Tiles[row][col]->Clear();
    }
  }
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      if (Tiles[row][col]->Value != Puzzle.At(row, col))
        Tiles[row][col]->SetValue(Puzzle.At(row, col));
    }
  }
}
