// Where the board goes in the game window: exactly the table's places on the usual screen,
// and inside the window's frame, with readable numbers, on every screen size.
#include <gtest/gtest.h>

#include <chrono>

#include "support/app_checks.h"
#include "support/game_fixture.h"

namespace {

using app_checks::CheckBoardInWindow;
using app_checks::Str;

// The window fills the desktop: the screen less its top and bottom line.
TRect WindowFor(int columns, int rows) {
  return TRect(0, 0, columns, std::max(0, rows - 2));
}

// A new game of size n, as the settings dialog starts it.
void SetSize(TGameWindow& g, int16_t n) {
  TGameSettings settings = g.Session().Settings();
  settings.BoardSize = n;
  g.ApplySettings(settings);
}

TEST(BoardLayout, UsualScreenKeepsTheTable) {
  struct Case {
    int16_t n;
    TRect board, first, last;
  } const cases[] = {
      {3, TRect(16, 2, 65, 21), TRect(1, 1, 17, 7), TRect(33, 13, 49, 19)},
      {4, TRect(16, 3, 65, 20), TRect(1, 1, 13, 5), TRect(37, 13, 49, 17)},
      {5, TRect(15, 1, 66, 22), TRect(1, 1, 11, 5), TRect(41, 17, 51, 21)},
  };
  TGameWindow g(WindowFor(80, 25));
  for (const Case& c : cases) {
    SetSize(g, c.n);
    EXPECT_EQ(g.Board()->GetBounds(), c.board) << "n=" << c.n;
    EXPECT_EQ(g.Board()->Tiles[1][1]->GetBounds(), c.first) << "n=" << c.n;
    EXPECT_EQ(g.Board()->Tiles[c.n][c.n]->GetBounds(), c.last) << "n=" << c.n;
    // The same after a resize away and back.
    g.ChangeBounds(WindowFor(41, 13));
    g.ChangeBounds(WindowFor(80, 25));
    EXPECT_EQ(g.Board()->GetBounds(), c.board) << "n=" << c.n;
    EXPECT_EQ(g.Board()->Tiles[c.n][c.n]->GetBounds(), c.last) << "n=" << c.n;
  }
}

// Sizes where the plain rule reaches the frame: (rows - 4) a multiple of 2N. The board gets
// the tallest tiles that fit and stays centred; sizes where the rule fits keep it.
TEST(BoardLayout, BoardsThatWouldTouchTheBottomFrameGetLowerTiles) {
  struct Case {
    int columns, rows;
    int16_t n;
    TRect board;
    int tileHeight;
  } const cases[] = {
      {80, 24, 5, TRect(15, 4, 66, 20), 3},   // the rule: 4 rows, board on rows 1 to 21 of 22
      {80, 28, 4, TRect(16, 3, 65, 24), 5},   // the rule: 6 rows, board on rows 1 to 25 of 26
      {60, 20, 4, TRect(14, 3, 47, 16), 3},   // the rule: 4 rows, board on rows 1 to 17 of 18
      {80, 22, 3, TRect(16, 3, 65, 19), 5},   // the rule: 6 rows, board on rows 1 to 19 of 20
      {80, 26, 4, TRect(16, 4, 65, 21), 4},   // 24 rows: the rule fits and stands
      {100, 40, 4, TRect(14, 3, 87, 36), 8},  // likewise
  };
  for (const Case& c : cases) {
    TGameWindow g(WindowFor(c.columns, c.rows));
    SetSize(g, c.n);
    std::string at =
        std::to_string(c.columns) + "x" + std::to_string(c.rows) + " n=" + std::to_string(c.n);
    EXPECT_EQ(g.Board()->GetBounds(), c.board) << at;
    EXPECT_EQ(g.Board()->Tiles[1][1]->Size.Y, c.tileHeight) << at;
    EXPECT_EQ(CheckBoardInWindow(&g), "") << at;
  }
}

// A tile two columns wide has a face of one column: boards with two-digit numbers get tiles
// three wide instead, so that 10 to 24 read as themselves.
TEST(BoardLayout, NarrowTilesShowBothDigits) {
  struct Case {
    int columns, rows;
    int16_t n;
  } const cases[] = {{40, 12, 4}, {44, 15, 5}};
  for (const Case& screen : cases) {
    const int16_t n = screen.n;
    GameScenario s(screen.columns, screen.rows);
    s.StartGame();
    s.NewGameOfSize(n);
    s.SetBoard(GameScenario::Ordered(n));
    TBoard* b = s.Game()->Board();
    ASSERT_EQ(b->Tiles[1][1]->Size.X, 3) << n;
    ASSERT_GE(b->Tiles[1][1]->Size.Y, 1) << n;
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        int value = (r - 1) * n + c;
        if (value == n * n) continue;
        TPoint p = b->Tiles[r][c]->MakeGlobal(TPoint{0, 0});
        EXPECT_EQ(s.Text(p.X, p.Y, 2), IntToStr(value, 2)) << n << ": " << r << "," << c;
      }
    }
  }
  // A 3x3 board has one-digit numbers only and keeps the rule's two columns.
  TGameWindow g(WindowFor(36, 25));
  SetSize(g, 3);
  EXPECT_EQ(g.Board()->Tiles[1][1]->Size.X, 2);
}

// Where the rule gives tiles too small to read (fewer columns than 28 + 2N, or fewer rows than
// 2N inside the frame), the tiles get the least readable size: one row, and beside the column
// that parts them a face for the widest number (3 columns from 4x4 on, 2 on 3x3); where the
// rule's tiles fit, a small window keeps them.
TEST(BoardLayout, SmallWindowsGetTheLeastReadableTiles) {
  struct Case {
    int columns, rows;
    int16_t n;
    TRect board;
    int tileWidth, tileHeight;
  } const cases[] = {
      {80, 11, 3, TRect(16, 1, 65, 8), 16, 2},  // the rule's tiles
      {80, 11, 4, TRect(16, 1, 65, 6), 12, 1},  // the rule gives no rows
      {80, 11, 5, TRect(15, 1, 66, 7), 10, 1},
      {80, 10, 4, TRect(16, 1, 65, 6), 12, 1},  // one row free above the tiles and below
      {35, 25, 3, TRect(14, 2, 21, 21), 2, 6},  // the rule's two columns
      {35, 25, 4, TRect(11, 3, 24, 20), 3, 4},  // the rule gives no columns
      {35, 25, 5, TRect(10, 1, 26, 22), 3, 4},
      {20, 8, 3, TRect(7, 1, 14, 5), 2, 1},  // neither
      // The smallest windows that hold a board.
      {9, 8, 3, TRect(1, 1, 8, 5), 2, 1},
      {15, 9, 4, TRect(1, 1, 14, 6), 3, 1},
      {18, 10, 5, TRect(1, 1, 17, 7), 3, 1},
  };
  for (const Case& c : cases) {
    TGameWindow g(WindowFor(c.columns, c.rows));
    SetSize(g, c.n);
    std::string at =
        std::to_string(c.columns) + "x" + std::to_string(c.rows) + " n=" + std::to_string(c.n);
    EXPECT_TRUE(g.BoardShown()) << at;
    EXPECT_EQ(g.Board()->GetBounds(), c.board) << at;
    EXPECT_EQ(g.Board()->Tiles[1][1]->Size.X, c.tileWidth) << at;
    EXPECT_EQ(g.Board()->Tiles[1][1]->Size.Y, c.tileHeight) << at;
    EXPECT_EQ(CheckBoardInWindow(&g), "") << at;
  }
}

// One column or one row fewer than the smallest windows above holds no board: the board, without
// tiles, covers the frame's inside and says so.
TEST(BoardLayout, ASmallerWindowHoldsNoBoard) {
  struct Case {
    int columns, rows;
    int16_t n;
  } const cases[] = {{8, 8, 3},  {9, 7, 3},  {14, 9, 4},  {15, 8, 4}, {17, 10, 5},
                     {18, 9, 5}, {80, 8, 5}, {13, 25, 4}, {3, 3, 3},  {1, 1, 4}};
  for (const Case& c : cases) {
    TGameWindow g(WindowFor(c.columns, c.rows));
    SetSize(g, c.n);
    std::string at =
        std::to_string(c.columns) + "x" + std::to_string(c.rows) + " n=" + std::to_string(c.n);
    EXPECT_FALSE(g.BoardShown()) << at;
    TRect inside(1, 1, c.columns - 1, c.rows - 3);
    if (!inside.Empty()) {
      EXPECT_EQ(g.Board()->GetBounds(), inside) << at;
      EXPECT_NE(g.Board()->Frame->Text.find("Venster te klein"), std::string::npos) << at;
    }
    EXPECT_EQ(CheckBoardInWindow(&g), "") << at;
    // Back at a size with room, the board is laid out as if it had never been away.
    g.ChangeBounds(WindowFor(80, 25));
    EXPECT_TRUE(g.BoardShown()) << at;
    EXPECT_EQ(g.Board()->Frame->Text, "") << at;
    EXPECT_EQ(g.Board()->Tiles[c.n][c.n]->GetBounds().Width(), c.n == 3   ? 16
                                                               : c.n == 4 ? 12
                                                                          : 10)
        << at;
  }
}

// Every size from 1x1 to 300x100 for each board size, through a resize of one window and
// through building a new board.
TEST(BoardLayout, BoardInsideTheFrameAtEverySize) {
  auto begin = std::chrono::steady_clock::now();
  for (int16_t n = 3; n <= 5; ++n) {
    TGameWindow g(WindowFor(80, 25));
    SetSize(g, n);
    int failures = 0;
    for (int rows = 1; rows <= 100; ++rows) {
      for (int columns = 1; columns <= 300; ++columns) {
        g.ChangeBounds(WindowFor(columns, rows));
        std::string problem = CheckBoardInWindow(&g);
        if (!problem.empty() && ++failures <= 5)
          ADD_FAILURE() << columns << "x" << rows << " n=" << n << ": " << problem;
      }
    }
    EXPECT_EQ(failures, 0) << "n=" << n;
    // A new board laid out at a size gets the same places as a resized one.
    for (auto [columns, rows] : {std::pair{1, 1},
                                 {2, 5},
                                 {3, 5},
                                 {30, 4},
                                 {40, 12},
                                 {80, 24},
                                 {60, 20},
                                 {80, 28},
                                 {300, 100},
                                 {17, 99}}) {
      g.ChangeBounds(WindowFor(columns, rows));
      TRect resized = g.Board()->GetBounds();
      // Through another size, so that a board is built anew.
      SetSize(g, n == 3 ? 4 : 3);
      SetSize(g, n);
      EXPECT_EQ(g.Board()->GetBounds(), resized) << columns << "x" << rows << " n=" << n;
      EXPECT_EQ(CheckBoardInWindow(&g), "") << columns << "x" << rows << " n=" << n;
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  RecordProperty("seconds", std::to_string(seconds));
}

// On the screen: the bottom line of the frame stays whole at the sizes that used to lose it.
TEST(BoardLayout, BottomFrameLineStaysOnTheScreen) {
  struct Case {
    int columns, rows;
    int16_t n;
  } const cases[] = {{80, 24, 5}, {80, 28, 4}, {60, 20, 4}, {80, 22, 3}};
  for (const Case& c : cases) {
    GameScenario s(c.columns, c.rows);
    s.StartGame();
    s.NewGameOfSize(c.n);
    std::string bottom = "╚" + [&] {
      std::string line;
      for (int x = 1; x < c.columns - 1; ++x) line += "═";
      return line;
    }() + "╝";
    EXPECT_EQ(s.Row(c.rows - 2), bottom) << c.columns << "x" << c.rows << " n=" << c.n;
  }
}

}  // namespace
