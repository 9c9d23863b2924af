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

// ---- TArrangement ---------------------------------------------------------------------------

TArrangement::TArrangement(int16_t n, bool permute) {
  const int cells = n * n;
  auto ordered = [&] {
    for (int k = 1; k < cells; ++k) {
      if (Values[k] != k) return false;
    }
    return Values[cells] == 0;
  };
  if (!permute) {
    for (int k = 1; k < cells; ++k) Values[k] = static_cast<int16_t>(k);
    Values[cells] = 0;
    return;
  }
  // Each value in turn walks s steps on from where the last one went, passing over the
  // slots already taken, and lands in the next free slot. Value 0 walks like the others but
  // leaves its slot free, so it ends in the slot that is still free after the last value.
  do {
    std::fill(Values + 1, Values + cells + 1, int16_t{0});
    int cursor = cells;
    for (int v = 0; v < cells; ++v) {
      int s = Random(cells - 1) + 2;
      for (int step = 0; step < s; ++step) {
        do {
          cursor = cursor % cells + 1;
        } while (Values[cursor] != 0);
      }
      Values[cursor] = static_cast<int16_t>(v);
    }
  } while (ordered());
}

// ---- TFramedText, TBoardFrame ---------------------------------------------------------------

TFramedText::TFramedText(const TRect& bounds, std::string_view text)
    : TStaticText(bounds, text.substr(0, 80)) {
  Options |= ofFramed;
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
    : TGroup(TBoardLayout(bounds, n).Bounds), BoardSize(n) {
  TBoardLayout layout(bounds, n);
  Frame = new TBoardFrame(GetExtent());
  Insert(Frame);
  TArrangement arrangement(n, permute);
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
    for (int16_t col = 1; col <= BoardSize; ++col) StartValues[row][col] = Tiles[row][col]->Value;
  }
}

void TBoard::RestoreStart() {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      Tiles[row][col]->Clear();
      Tiles[row][col]->SetValue(StartValues[row][col]);
    }
  }
}

bool TBoard::IsSolved() const {
  // Backwards from cell N*N - 1: a board far from solved usually fails at once. Cell N*N is
  // not looked at: when all others hold their numbers, it holds 0.
  for (int k = BoardSize * BoardSize - 1; k >= 1; --k) {
    int row = (k - 1) / BoardSize + 1, col = (k - 1) % BoardSize + 1;
    if (Tiles[row][col]->Value != k) return false;
  }
  return true;
}

TTile* TBoard::FindHole() const {
  for (int16_t row = 1; row <= BoardSize; ++row) {
    for (int16_t col = 1; col <= BoardSize; ++col) {
      if (Tiles[row][col]->Value == 0) return Tiles[row][col];
    }
  }
  return nullptr;
}
