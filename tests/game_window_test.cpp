// Scenario tests of the game window: the board on screen, moves by key and mouse, the game
// commands, and resizing.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/commands.h"
#include "support/game_fixture.h"
#include "ui/desktop.h"
#include "ui/palettes.h"
#include "ui/system.h"
#include "ui/text.h"

namespace {

// A 4x4 board with the hole at (2, 3).
const std::vector<int> kHoleAt23 = {1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(GameWindow, FillsTheDesktopWithAShuffledBoard) {
  GameScenario s;
  s.StartGame();
  TGameWindow* g = s.Game();
  EXPECT_EQ(g->GetBounds(), TRect(0, 0, 80, 23));
  EXPECT_EQ(g->Board()->GetBounds(), TRect(16, 3, 65, 20));
  EXPECT_EQ(g->Board()->Tiles[1][1]->GetBounds(), TRect(1, 1, 13, 5));
  // The window's frame covers screen rows 1 to 23, without title or icons.
  EXPECT_EQ(s.Text(0, 1, 3), "╔══");
  EXPECT_EQ(s.Text(77, 23, 3), "══╝");
  EXPECT_EQ(s.Text(0, 12, 1), "║");
  // Every number once, one hidden tile, not solved.
  std::vector<int> v = s.Values(), sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sorted[k], k);
  EXPECT_NE(v, GameScenario::Ordered(4));
  EXPECT_FALSE(g->Board()->IsSolved());
  // Each tile shows its number in the middle of its face.
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      int value = v[(r - 1) * 4 + c - 1];
      // Face of tile (r, c): screen column 17 + 12 (c - 1), rows 5 + 4 (r - 1) ... + 2.
      std::string title = s.Text(17 + 12 * (c - 1) + 4, 5 + 4 * (r - 1) + 1, 2);
      if (value == 0)
        EXPECT_EQ(title, "  ") << r << "," << c;
      else
        EXPECT_EQ(title, IntToStr(value, 2)) << r << "," << c;
    }
  }
  EXPECT_EQ(g->Session().Moves(), 0);
  EXPECT_FALSE(g->Session().Clock().Running());
}

TEST(GameWindow, ArrowKeysMoveTheTileNextToTheHole) {
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  struct Case {
    uint16_t key;
    int fromRow, fromCol;  // the tile that moves into the hole at (2, 3)
  } cases[] = {{kbLeft, 2, 4}, {kbRight, 2, 2}, {kbUp, 3, 3}, {kbDown, 1, 3}};
  for (const auto& c : cases) {
    s.SetBoard(kHoleAt23);
    int moving = s.Game()->Board()->Tiles[c.fromRow][c.fromCol]->Value;
    int movesBefore = s.Session().Moves();
    s.Key(c.key);
    EXPECT_EQ(s.Game()->Board()->Tiles[2][3]->Value, moving);
    EXPECT_EQ(s.Game()->Board()->FindHole(), s.Game()->Board()->Tiles[c.fromRow][c.fromCol]);
    EXPECT_EQ(s.Session().Moves(), movesBefore + 1);
    // The moved number shows on the screen, the old place is the board's backdrop.
    TPoint to = s.TileCell(2, 3), from = s.TileCell(c.fromRow, c.fromCol);
    EXPECT_EQ(s.Text(to.X, to.Y, 2), IntToStr(moving, 2));
    EXPECT_EQ(s.Text(from.X, from.Y, 2), "  ");
  }
}

TEST(GameWindow, ImpossibleMovesChangeNothing) {
  GameScenario s;
  s.StartGame();
  // Hole in the top right corner: no tile right of it, none above it.
  s.SetBoard({1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12});
  std::vector<int> before = s.Values();
  std::string screen = s.Row(5) + s.Row(6);
  s.Key(kbLeft);
  s.Key(kbDown);
  EXPECT_EQ(s.Values(), before);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Session().Clock().Running());
  EXPECT_EQ(s.Row(5) + s.Row(6), screen);
}

TEST(GameWindow, ClicksMoveOnlyNeighboursOfTheHole) {
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  std::vector<int> before = s.Values();
  s.ClickTile(1, 1);  // far away
  s.ClickTile(1, 2);  // diagonal
  s.ClickTile(2, 3);  // the hole itself
  EXPECT_EQ(s.Values(), before);
  EXPECT_EQ(s.Session().Moves(), 0);
  // The board's top row and left column lie outside every tile.
  TRect b = s.Game()->Board()->GetBounds();
  TPoint corner = s.Game()->Board()->MakeGlobal(TPoint{0, 0});
  s.Click(corner.X + 20, corner.Y);
  s.Click(corner.X, corner.Y + 5);
  EXPECT_EQ(s.Values(), before);
  EXPECT_GT(b.Width(), 0);
  s.ClickTile(3, 3);  // below the hole
  EXPECT_EQ(s.Game()->Board()->Tiles[2][3]->Value, 10);
  EXPECT_EQ(s.Game()->Board()->Tiles[3][3]->Value, 0);
  EXPECT_EQ(s.Session().Moves(), 1);
}

// A click on each of the four tiles beside the hole moves that tile into it.
TEST(GameWindow, ClicksFromEverySideOfTheHole) {
  struct Case {
    const char* side;
    int row, col;  // the clicked tile, beside the hole at (2, 3)
  } const cases[] = {{"left", 2, 2}, {"right", 2, 4}, {"above", 1, 3}, {"below", 3, 3}};
  for (const Case& c : cases) {
    GameScenario s;
    s.StartGame();
    s.SetBoard(kHoleAt23);
    int value = s.Game()->Board()->Tiles[c.row][c.col]->Value;
    s.ClickTile(c.row, c.col);
    EXPECT_EQ(s.Game()->Board()->Tiles[2][3]->Value, value) << c.side;
    EXPECT_EQ(s.Game()->Board()->FindHole(), s.Game()->Board()->Tiles[c.row][c.col]) << c.side;
    EXPECT_EQ(s.Session().Moves(), 1) << c.side;
    TPoint to = s.TileCell(2, 3);
    EXPECT_EQ(s.Text(to.X, to.Y, 2), IntToStr(value, 2)) << c.side;
  }
}

// Every new board that must be solvable, of each size, is mixed and can be solved; the
// shuffle's moves are not counted and do not start the clock.
TEST(GameWindow, NewBoardsOfEverySizeAreMixedAndSolvable) {
  for (int16_t n = 3; n <= 5; ++n) {
    for (int game = 0; game < 10; ++game) {
      GameScenario s(80, 25, 1000u * n + game);
      s.StartGame();
      s.NewGameOfSize(n);
      const TPuzzle& p = s.Session().Puzzle();
      EXPECT_FALSE(p.IsSolved()) << n << " game " << game;
      EXPECT_TRUE(p.IsSolvable()) << n << " game " << game;
      // Mixed, not just one move from the order: more than a handful of cells differ.
      int misplaced = 0;
      for (int k = 1; k < n * n; ++k) misplaced += p.AtCell(k) != k;
      EXPECT_GT(misplaced, n) << n << " game " << game;
      EXPECT_EQ(s.Session().Moves(), 0);
      EXPECT_FALSE(s.Session().Clock().Running());
      EXPECT_EQ(s.Info(), "    00:00   0");
    }
  }
}

// Without "Spel moet uitkomen" a new board is the permutation of the draws, with no shuffle
// after it: on 3x3 with every draw 0, the worked example 4 7 5 / 1 0 2 / 6 3 8.
TEST(GameWindow, WithoutSolvabilityANewBoardIsThePermutation) {
  GameScenario s;
  s.StartGame();
  int moveDraws = 0, cellDraws = 0;
  s.ChangeSettings([](TGameSettings& settings) {
    settings.BoardSize = 3;
    settings.MustSolve = false;
  });
  s.OnProgram([&] {
    SetRandomOverride([&](int m) {
      // A shuffle would draw from 4; its draws let it end.
      if (m == 4) return kEndingShuffle[moveDraws++ % 6];
      ++cellDraws;
      return 0;
    });
    s.Game()->NewGame();
    SetRandomOverride(nullptr);
  });
  EXPECT_EQ(s.Values(), (std::vector<int>{4, 7, 5, 1, 0, 2, 6, 3, 8}));
  EXPECT_EQ(cellDraws, 9);
  EXPECT_EQ(moveDraws, 0);
  // With it, the ordered board is shuffled: draws from 4 only.
  cellDraws = 0;
  s.ChangeSettings([](TGameSettings& settings) { settings.MustSolve = true; });
  s.OnProgram([&] {
    SetRandomOverride([&](int m) {
      if (m != 4) ++cellDraws;
      return m == 4 ? (++moveDraws % 4) : 0;
    });
    s.Game()->NewGame();
    SetRandomOverride(nullptr);
  });
  EXPECT_EQ(cellDraws, 0);
  EXPECT_GE(moveDraws, 300);
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
}

// The tiles' colours: the blue window's button colours, the same for the focused tile, with
// the shadow in the button shadow colour.
TEST(GameWindow, TileColours) {
  TTile t(TRect(0, 0, 12, 4), 1, 1, 5);
  EXPECT_EQ(t.GetPalette(), (TPalette{"\x0A\x0A\x0A\x0A\x0E\x0E\x0E\x0F", 8}));
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  // Tile (1, 1) at screen (17, 5), 12 x 4: face on rows 5 to 7, shadow column 28, row 8.
  const uint8_t face = s.Attr(17 + 4, 5 + 1), shadow = s.Attr(28, 6);
  EXPECT_EQ(face, 0x20);
  EXPECT_EQ(shadow, 0x10);
  EXPECT_EQ(s.Attr(18, 8), shadow);
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      if (r == 2 && c == 3) continue;
      TPoint p = s.TileCell(r, c);
      EXPECT_EQ(s.Attr(p.X, p.Y), face) << r << "," << c;
      EXPECT_EQ(s.Attr(p.X + 1, p.Y), face) << r << "," << c;
    }
  }
  // The backdrop shows in the hole.
  TPoint hole = s.TileCell(2, 3);
  EXPECT_NE(s.Attr(hole.X, hole.Y), face);
}

TEST(GameWindow, TileCommandsOutsideTheBoardAreNotTaken) {
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  // A command event that no view clears is still in the event after the window saw it.
  auto handled = [&](uint16_t command) {
    bool cleared = false;
    s.OnProgram([&] {
      TEvent e = TEvent::Cmd(command);
      s.Game()->HandleEvent(e);
      cleared = e.What == evNothing;
    });
    return cleared;
  };
  EXPECT_TRUE(handled(TileCommand(1, 1)));   // no move, but a tile command of this board
  EXPECT_FALSE(handled(TileCommand(1, 5)));  // column 5 on a 4x4 board
  EXPECT_FALSE(handled(TileCommand(5, 1)));
  EXPECT_FALSE(handled(230));
  EXPECT_FALSE(handled(cmQuit));
  EXPECT_TRUE(handled(cmRestart));
  EXPECT_EQ(s.Values(), kHoleAt23);
}

TEST(GameWindow, RestartBringsBackTheShuffledStart) {
  GameScenario s;
  s.StartGame();
  std::vector<int> start = s.Values();
  for (uint16_t k : {kbLeft, kbUp, kbRight, kbDown, kbLeft}) s.Key(k);
  s.Advance(3000);
  s.Command(cmRestart);
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Session().Clock().Running());
  EXPECT_EQ(s.Info(), "    00:00   0");
}

TEST(GameWindow, NewGameGivesAnotherShuffledBoard) {
  GameScenario s;
  s.StartGame();
  std::vector<int> first = s.Values();
  s.Key(kbLeft);
  s.Key(kbUp);
  s.Command(cmNewGame);
  EXPECT_NE(s.Values(), first);
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_EQ(s.Info(), "    00:00   0");
}

TEST(GameWindow, WindowCommandsLeaveTheWindowAlone) {
  GameScenario s;
  s.StartGame();
  for (uint16_t k : {kbAltF3, kbF5, kbCtrlF5, kbF6, kbShiftF6}) s.Key(k);
  ASSERT_NE(s.Game(), nullptr);
  EXPECT_EQ(s.Game()->GetBounds(), TRect(0, 0, 80, 23));
  EXPECT_EQ(s.Game()->Owner, static_cast<TGroup*>(Desktop));
  // Dragging the top line does not move it either.
  s.MouseDown(40, 1);
  s.MouseMove(45, 5);
  s.MouseUp(45, 5);
  EXPECT_EQ(s.Game()->GetBounds(), TRect(0, 0, 80, 23));
}

TEST(GameWindow, AltXEndsTheProgram) {
  GameScenario s;
  s.StartGame();
  s.Key(kbLeft);
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
  EXPECT_EQ(s.ExitCommand(), cmQuit);
}

TEST(GameWindow, ResizeKeepsTheGameAndLaysTheBoardOutAgain) {
  GameScenario s;
  s.StartGame();
  s.Key(kbLeft);
  s.Key(kbUp);
  s.Advance(2000);
  std::vector<int> values = s.Values();
  int moves = s.Session().Moves();
  std::vector<std::string> screen;
  for (int y = 0; y < 25; ++y) screen.push_back(s.Row(y));
  const TPuzzle start = s.Session().Start();

  s.Resize(100, 40);
  EXPECT_EQ(s.Game()->GetBounds(), TRect(0, 0, 100, 38));
  // The rule for a (14, 1) - (86, 37) space: hw = 72 / 8 = 9, hh = 36 / 8 = 4.
  EXPECT_EQ(s.Game()->Board()->GetBounds(), TRect(14, 3, 87, 36));
  EXPECT_EQ(s.Game()->Board()->Tiles[1][1]->GetBounds(), TRect(1, 1, 19, 9));
  EXPECT_EQ(s.Text(0, 39, 11), " F1 Uitleg ");

  for (auto [w, h] : {std::pair{1, 1}, {2, 3}, {10, 4}, {300, 100}, {33, 9}}) s.Resize(w, h);
  s.Resize(80, 25);
  EXPECT_EQ(s.Values(), values);
  EXPECT_EQ(s.Session().Moves(), moves);
  EXPECT_TRUE(s.Session().Start() == start);
  for (int y = 0; y < 25; ++y) EXPECT_EQ(s.Row(y), screen[y]) << "row " << y;
}

}  // namespace
