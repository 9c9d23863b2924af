// The playing field: the tiles, the board that lays them out and shows the puzzle's cells,
// the list of starting values, and the board's backdrop.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/puzzle.h"
#include "ui/button.h"
#include "ui/framed_text.h"
#include "ui/group.h"
#include "ui/object.h"

// The command of the tile at (row, column): 200 + (row - 1) * 5 + (column - 1), whatever
// the board size.
uint16_t TileCommand(int16_t row, int16_t column);
// Row and column of a tile command; 0 for commands below 200. No upper bound: 230 is row 7.
int16_t CommandRow(uint16_t command);
int16_t CommandCol(uint16_t command);

// The starting values of a board, cell number k = (row - 1) * n + column in slot k.
class TArrangement : public TObject {
 public:
  // The ordered arrangement, or a random permutation that is never the ordered one.
  TArrangement(int16_t n, bool permute);
  int16_t Get(int16_t i) const { return Values[i]; }

  int16_t Values[kMaxBoardSize * kMaxBoardSize + 1] = {};
};

// The board's backdrop: an empty framed text covering the whole board.
class TBoardFrame : public TFramedText {
 public:
  explicit TBoardFrame(TRect bounds);
};

// One cell: a button that shows its number, or is hidden while it is the empty cell.
class TTile : public TButton {
 public:
  TTile(const TRect& bounds, int16_t row, int16_t column, int16_t value);

  TPalette GetPalette() const override;
  // Puts a number on the empty tile and shows it. False, with nothing changed, when the
  // tile already holds a number.
  bool SetValue(int16_t value);
  // Makes the tile the empty cell: value 0, blank title, hidden.
  void Clear();
  // Shows the tile when it holds a number.
  virtual void Reveal();

  int16_t Row;
  int16_t Col;
  int16_t Value = 0;
  // Drawn in other colours for a moment after the computer moved it.
  bool Marked = false;
};

// Where a board of n x n tiles goes in an offered rectangle, and how big its tiles are. Each
// tile is 2 * (offered width / 2n) columns wide and 2 * (offered height / 2n) rows high, and
// the board, centred in the offered space, is one column and one row larger than its tiles.
// With a `limit` (the owner's interior), the board stays inside it and its numbers readable:
// a board that would reach past the limit gets the largest tiles with which it fits (the
// size may then be odd), and where the rule gives tiles too small to read, the limit's room
// gives them the least readable size: one row, and a face as wide as the widest number (one
// column on 3x3, two from 4x4 on) beside a column that parts it from the next tile (such
// tiles of one row, which have no shadow row, are centred themselves, not the board). A limit
// without room even for that fits no board: no tiles, and the board takes the whole limit.
struct TBoardLayout {
  TBoardLayout(const TRect& offered, int16_t n, const std::optional<TRect>& limit = std::nullopt);
  // The tile's bounds in board coordinates.
  TRect TileBounds(int16_t row, int16_t column) const;

  TRect Bounds;  // in the owner's coordinates
  int16_t TileWidth;
  int16_t TileHeight;
  // False only with a limit too small for tiles of the least readable size.
  bool Fits;
};
// The view of a puzzle: one tile per cell, each showing the cell's number or hidden for the
// hole. The board shows the puzzle it is given; the game's state is kept elsewhere.
class TBoard : public TGroup {
 public:
  // Lays the board out in `bounds` (the space offered, in the owner's coordinates), kept
  // inside `limit` when one is given, showing `puzzle`.
  TBoard(const TRect& bounds, const TPuzzle& puzzle,
         const std::optional<TRect>& limit = std::nullopt);
  // The same with the ordered arrangement or, with `permute`, a random permutation.
  TBoard(const TRect& bounds, int16_t n, bool permute,
         const std::optional<TRect>& limit = std::nullopt);
  // Frees the tiles, then the backdrop.
  ~TBoard() override;

  // Lays the board out again in a new offered space; tile values stay as they are.
  void Relayout(const TRect& bounds, const std::optional<TRect>& limit = std::nullopt);
  // Whether the tiles are laid out to be seen. Where no board fits, the backdrop says so
  // instead ("Venster te klein") and the tiles have no size.
  bool ShowsTiles() const { return TilesFit; }
  // Whether the tiles show the ordered board.
  bool IsSolved() const;
  // The tile of the empty cell, or nullptr.
  TTile* FindHole() const;
  // Shows `puzzle` (of the board's size) on the tiles that differ from it.
  void ShowPuzzle(const TPuzzle& puzzle);
  // Draws the tile of `cell` in the marked colours, and only that one.
  void Mark(TCell cell);
  // No tile is marked.
  void Unmark();
  // The marked cell; Row 0 when none is.
  TCell MarkedCell() const { return MarkedAt; }

  int16_t BoardSize;
  TTile* Tiles[kMaxBoardSize + 1][kMaxBoardSize + 1] = {};
  TBoardFrame* Frame = nullptr;

 private:
  void ShowLayout(const TBoardLayout& layout);

  TCell MarkedAt;
  bool TilesFit = true;
};
