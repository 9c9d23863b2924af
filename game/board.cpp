#include "game/board.h"

#include <algorithm>
#include <string>

#include "game/commands.h"
#include "ui/static_text.h"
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
// Black on cyan instead of green, with the same shadow.
constexpr std::string_view kMarkedTilePalette{"\x10\x10\x10\x10\x11\x11\x11\x0F", 8};

}  // namespace

TTile::TTile(const TRect& bounds, int16_t row, int16_t column, int16_t value)
    : TButton(bounds, "  ", TileCommand(row, column), bfNormal), Row(row), Col(column) {
  Clear();
  SetValue(value);
}

TPalette TTile::GetPalette() const {
  return Marked ? kMarkedTilePalette : kTilePalette;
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

namespace {

// What the board shows where no board fits.
constexpr char kTooSmallText[] = "\x03Venster te klein";

// One axis of the layout: the tile size and the board's first cell, for an offered span
// [a, b) and, when `limited`, a limit [la, lb). `least` is the smallest tile that shows what it
// must: where the rule gives less, a limit with room for it gets it; tiles never grow past
// what the limit holds (they may then be smaller than `least`, and the board does not fit).
void LayOutAxis(int a, int b, int n, bool limited, int la, int lb, int least, int16_t* tile,
                int* start) {
  const int d = b - a, centre = a + d / 2;
  // A space smaller than nothing (a screen shrunk below the window's margins) lays the board
  // out as for an empty space.
  const int rule = 2 * std::max(0, d / (2 * n));
  int size = limited ? std::clamp((lb - la - 1) / n, 0, std::max(rule, least)) : rule;
  int first = centre - size * n / 2;
  // Tiles of one row raised from none have no shadow row below them: the board starts a row
  // higher, so that its tiles rather than the tiles with the backdrop's top row are centred.
  if (limited && rule < least && size == 1) --first;
  if (limited) {
    const int extent = size * n + 1;
    // A limit without room for one cell leaves the board at its start (and empty).
    first = extent <= lb - la ? std::clamp(first, la, lb - extent) : la;
  }
  *tile = static_cast<int16_t>(size);
  *start = first;
}

}  // namespace

TBoardLayout::TBoardLayout(const TRect& offered, int16_t n, const std::optional<TRect>& limit) {
  const TRect l = limit.value_or(TRect());
  // A tile's face is one column narrower than the tile: it holds the widest number (one digit
  // on 3x3, two from 4x4 on), and the shadow column parts it from the next tile.
  const int leastWidth = (n * n - 1 >= 10 ? 2 : 1) + 1;
  int x0 = 0, y0 = 0;
  LayOutAxis(offered.A.X, offered.B.X, n, limit.has_value(), l.A.X, l.B.X, leastWidth, &TileWidth,
             &x0);
  LayOutAxis(offered.A.Y, offered.B.Y, n, limit.has_value(), l.A.Y, l.B.Y, 1, &TileHeight, &y0);
  Bounds = TRect(x0, y0, x0 + TileWidth * n + 1, y0 + TileHeight * n + 1);
  Fits = !limit || (TileWidth >= leastWidth && TileHeight >= 1);
  if (!Fits) {
    // No tiles: the board takes the whole limit (none at all when it is empty) for its note.
    TileWidth = TileHeight = 0;
    Bounds = l.Empty() ? TRect(l.A.X, l.A.Y, l.A.X, l.A.Y) : l;
  }
}

TRect TBoardLayout::TileBounds(int16_t row, int16_t column) const {
  return TRect(1 + TileWidth * (column - 1), 1 + TileHeight * (row - 1), 1 + TileWidth * column,
               1 + TileHeight * row);
}

TBoard::TBoard(const TRect& bounds, const TPuzzle& puzzle, const std::optional<TRect>& limit)
    : TGroup(TBoardLayout(bounds, puzzle.Size(), limit).Bounds), BoardSize(puzzle.Size()) {
  const int16_t n = BoardSize;
  TBoardLayout layout(bounds, n, limit);
  Frame = new TBoardFrame(GetExtent());
  Insert(Frame);
  for (int16_t row = 1; row <= n; ++row) {
    for (int16_t col = 1; col <= n; ++col) {
      TTile* tile = new TTile(layout.TileBounds(row, col), row, col, puzzle.At(row, col));
      Tiles[row][col] = tile;
      Insert(tile);
    }
  }
  ShowLayout(layout);
}

namespace {

TPuzzle ArrangedPuzzle(int16_t n, bool permute) {
  TArrangement arrangement(n, permute);
  TPuzzle puzzle(n);
  puzzle.Assign(arrangement.Values + 1, n * n);
  return puzzle;
}

}  // namespace

TBoard::TBoard(const TRect& bounds, int16_t n, bool permute, const std::optional<TRect>& limit)
    : TBoard(bounds, ArrangedPuzzle(n, permute), limit) {}

TBoard::~TBoard() {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      Delete(Tiles[row][col]);
      delete Tiles[row][col];
      Tiles[row][col] = nullptr;
    }
  }
}

void TBoard::Relayout(const TRect& bounds, const std::optional<TRect>& limit) {
  ShowLayout(TBoardLayout(bounds, BoardSize, limit));
}

void TBoard::ShowLayout(const TBoardLayout& layout) {
  SetBounds(layout.Bounds);
  Frame->SetBounds(GetExtent());
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col)
      Tiles[row][col]->SetBounds(layout.TileBounds(row, col));
  }
  TilesFit = layout.Fits;
  Frame->Text.clear();
  if (!TilesFit) {
    // The note, its lines centred across and the block of them down the backdrop.
    const int lines = TStaticText::LineCount(kTooSmallText, Size.X);
    Frame->Text =
        std::string(static_cast<size_t>(std::max(0, (Size.Y - lines) / 2)), '\r') + kTooSmallText;
  }
}

bool TBoard::IsSolved() const {
  const int16_t n = BoardSize;
  for (int16_t row = 1; row <= n; ++row) {
    for (int16_t col = 1; col <= n; ++col) {
      const int k = (row - 1) * n + col;
      if (Tiles[row][col]->Value != (k == n * n ? 0 : k)) return false;
    }
  }
  return true;
}

TTile* TBoard::FindHole() const {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col)
      if (Tiles[row][col]->Value == 0) return Tiles[row][col];
  }
  return nullptr;
}

void TBoard::ShowPuzzle(const TPuzzle& puzzle) {
  if (puzzle.Size() != BoardSize) return;
  // Clear first, so that each number is stored on a tile that is empty by then.
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      if (Tiles[row][col]->Value != puzzle.At(row, col)) Tiles[row][col]->Clear();
    }
  }
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      if (Tiles[row][col]->Value != puzzle.At(row, col))
        Tiles[row][col]->SetValue(puzzle.At(row, col));
    }
  }
}

void TBoard::Mark(TCell cell) {
  Unmark();
  if (cell.Row < 1 || cell.Row > BoardSize || cell.Col < 1 || cell.Col > BoardSize) return;
  MarkedAt = cell;
  TTile* tile = Tiles[cell.Row][cell.Col];
  tile->Marked = true;
  tile->DrawView();
}

void TBoard::Unmark() {
  if (MarkedAt.Row == 0) return;
  TTile* tile = Tiles[MarkedAt.Row][MarkedAt.Col];
  MarkedAt = {};
  tile->Marked = false;
  tile->DrawView();
}
