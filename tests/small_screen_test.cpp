// The board on every screen size: wherever a board of one-row tiles fits it is shown, every
// number readable on its tile and the hole blank in a colour of its own; where none fits the
// window says "Venster te klein" and no way of moving makes a move the player cannot see. A
// screen that grows again shows the game as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/menus.h"
#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"

namespace {

using namespace app_checks;

// The ordered board with the hole moved up once: Right moves the tile left of the hole and
// leaves the board unsolved.
std::vector<int> OneUp(int n) {
  std::vector<int> v = GameScenario::Ordered(n);
  std::swap(v[n * n - 1], v[n * n - 1 - n]);
  return v;
}

// What the screen shows of the board as a player reads it: "" when each number stands alone
// on its tile's face (the face's row shows nothing else), the column beside each face parts
// it from the next tile, and the hole is blank in a colour no numbered tile has. Numbered
// tiles share one colour, but for the one marked after the computer moved it.
std::string CheckBoardReadable(const GameScenario& s) {
  const TBoard* b = s.Game()->Board();
  const int n = b->BoardSize;
  int faceAttr = -1;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      const TTile* t = b->Tiles[r][c];
      if (t->Value == 0) continue;
      const TPoint at = t->MakeGlobal(TPoint{0, 0});
      const int w = t->Size.X, y = at.Y + std::max(0, t->Size.Y / 2 - 1);
      const std::string where = "tile (" + std::to_string(r) + "," + std::to_string(c) + ")";
      std::string face = s.Text(at.X, y, w - 1);
      face.erase(std::remove(face.begin(), face.end(), ' '), face.end());
      if (face != std::to_string(t->Value))
        return where + " shows '" + face + "', not " + std::to_string(t->Value);
      // The tile the computer just moved has colours of its own.
      const int attr = s.Attr(at.X, y);
      if (!t->Marked && faceAttr >= 0 && attr != faceAttr) return where + " in another colour";
      if (!t->Marked) faceAttr = attr;
      const std::string gap = s.Text(at.X + w - 1, y, 1);
      if (std::isdigit(static_cast<unsigned char>(gap[0])) || s.Attr(at.X + w - 1, y) == attr)
        return where + " runs into the next";
    }
  }
  const TTile* hole = b->FindHole();
  const TPoint at = hole->MakeGlobal(TPoint{0, 0});
  for (int y = at.Y; y < at.Y + hole->Size.Y; ++y) {
    for (int x = at.X; x < at.X + hole->Size.X; ++x) {
      if (s.Text(x, y, 1) != " " || s.Attr(x, y) == faceAttr)
        return "the hole at (" + std::to_string(hole->Row) + "," + std::to_string(hole->Col) +
               ") shows '" + s.Text(x, y, 1) + "' in a tile's colour";
    }
  }
  return {};
}

bool ScreenShows(const GameScenario& s, const std::string& text) {
  for (int y = 0; y < s.Driver.Screen().Height; ++y)
    if (s.Row(y).find(text) != std::string::npos) return true;
  return false;
}

// Whether any row of the desktop shows a digit: a number of the board.
bool DesktopShowsADigit(const GameScenario& s) {
  for (int y = 1; y + 1 < s.Driver.Screen().Height; ++y) {
    const std::string row = s.Row(y);
    if (std::any_of(row.begin(), row.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      return true;
  }
  return false;
}

struct SizeCase {
  int columns, rows;
  int16_t n;
  bool shown;
  // Where the text starts when the board is not shown.
  int textX = 0, textY = 0;
};

const SizeCase kSizes[] = {
    {80, 25, 3, true}, {80, 25, 4, true},       {80, 25, 5, true},  //
    {80, 24, 3, true}, {80, 24, 4, true},       {80, 24, 5, true},  //
    {60, 20, 3, true}, {60, 20, 4, true},       {60, 20, 5, true},  //
    {40, 12, 3, true}, {40, 12, 4, true},       {40, 12, 5, true},  //
    {80, 11, 3, true}, {80, 11, 4, true},       {80, 11, 5, true},  //
    {35, 25, 3, true}, {35, 25, 4, true},       {35, 25, 5, true},  //
    {20, 8, 3, true},  {20, 8, 4, false, 2, 3}, {20, 8, 5, false, 2, 3},
};

std::string At(const SizeCase& c) {
  return std::to_string(c.columns) + "x" + std::to_string(c.rows) + " n=" + std::to_string(c.n);
}

TEST(SmallScreen, TheBoardIsShownReadablyOrTheWindowSaysItIsTooSmall) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(At(c));
    GameScenario s(c.columns, c.rows);
    s.StartGame();
    s.NewGameOfSize(c.n);
    s.SetBoard(OneUp(c.n));
    EXPECT_EQ(CheckLayout(TPoint{static_cast<int16_t>(c.columns), static_cast<int16_t>(c.rows)}),
              "");
    EXPECT_EQ(CheckGame(), "");
    ASSERT_EQ(s.Game()->BoardShown(), c.shown);
    if (c.shown) {
      EXPECT_EQ(CheckBoardReadable(s), "");
      EXPECT_FALSE(ScreenShows(s, "Venster"));
      s.Key(kbRight);
      EXPECT_EQ(s.Session().Moves(), 1);
      EXPECT_EQ(CheckBoardReadable(s), "") << "after a move";
    } else {
      EXPECT_EQ(s.Text(c.textX, c.textY, 16), "Venster te klein");
      EXPECT_FALSE(DesktopShowsADigit(s));
      s.Key(kbRight);
      EXPECT_EQ(s.Session().Moves(), 0);
    }
  }
}

// Every way of moving while no board fits: the arrow keys, clicks anywhere, the tiles'
// commands, Tip and Oplossen (by key and by menu command), Zet terug and making a move taken
// back again. Nothing moves, nothing is counted, the clock does not start, and the computer
// does not even start to think.
TEST(SmallScreen, NoMoveIsMadeWhileTheBoardCannotBeSeen) {
  GameScenario s(20, 8);
  s.StartGame();
  s.SetBoard(OneUp(4));
  ASSERT_FALSE(s.Game()->BoardShown());
  const std::vector<int> before = s.Cells();
  s.Keys({kbLeft, kbRight, kbUp, kbDown, kbAltT, kbAltBack});
  for (int y = 1; y < 7; ++y)
    for (int x = 0; x < 20; ++x) s.Click(x, y);
  for (int16_t r = 1; r <= 4; ++r)
    for (int16_t c = 1; c <= 4; ++c) s.Command(TileCommand(r, c));
  for (uint16_t command : {cmTip, cmSolve, cmUndo}) s.Command(command);
  s.OnProgram([&] { s.Game()->Redo(); });
  s.Advance(3000);
  EXPECT_EQ(TopKind(), TTop::App);
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Session().Clock().Running());
  EXPECT_EQ(s.Session().Clock().Seconds(), 0);
  EXPECT_EQ(s.Game()->Assist().Searches(), 0);
  EXPECT_FALSE(s.Game()->Assist().Playing());
  EXPECT_EQ(CheckGame(), "");
  // At a size with room the same game goes on, from its start.
  s.Resize(80, 25);
  EXPECT_EQ(s.Info(), "    00:00   0");
  EXPECT_EQ(s.Cells(), before);
  EXPECT_EQ(CheckBoardReadable(s), "");
  s.Key(kbRight);
  EXPECT_EQ(s.Session().Moves(), 1);
}

// A game in progress, taken down to sizes without room and with room for small tiles and back:
// the moves made stay, Zet terug and Redo wait with the rest, and at 80 x 25 the screen is the
// one before.
TEST(SmallScreen, ResizingDownAndBackUpKeepsTheGame) {
  for (int16_t n = 3; n <= 5; ++n) {
    SCOPED_TRACE("n=" + std::to_string(n));
    GameScenario s;
    s.StartGame();
    s.NewGameOfSize(n);
    s.SetBoard(OneUp(n));
    // Two moves and one taken back, which Redo could make again.
    s.Keys({kbRight, kbDown, kbAltBack});
    s.Advance(5000);
    ASSERT_EQ(s.Session().Moves(), 3);
    std::vector<std::string> screen;
    for (int y = 0; y < 25; ++y) screen.push_back(s.Row(y));
    const std::vector<int> cells = s.Cells();
    for (auto [w, h] : {std::pair{20, 8}, {80, 11}, {8, 7}, {40, 12}, {1, 1}, {2, 2}, {60, 20}}) {
      s.Resize(w, h);
      const std::string at = std::to_string(w) + "x" + std::to_string(h);
      EXPECT_EQ(CheckLayout(TPoint{static_cast<int16_t>(w), static_cast<int16_t>(h)}), "") << at;
      EXPECT_EQ(CheckGame(), "") << at;
      if (!s.Game()->BoardShown()) {
        s.Key(kbAltBack);
        s.Key(kbLeft);
        bool redone = true;
        s.OnProgram([&] { redone = s.Game()->Redo(); });
        EXPECT_FALSE(redone) << at;
      } else {
        EXPECT_EQ(CheckBoardReadable(s), "") << at;
      }
      EXPECT_EQ(s.Cells(), cells) << at;
    }
    s.Resize(80, 25);
    EXPECT_EQ(s.Session().Moves(), 3);
    EXPECT_EQ(s.Session().Clock().Seconds(), 5);
    for (int y = 0; y < 25; ++y) EXPECT_EQ(s.Row(y), screen[y]) << "row " << y;
  }
}

// Oplossen under way when the screen shrinks below the board: its moves wait, and when the
// board is back they go on at the same pace, not all at once to make up for the wait.
TEST(SmallScreen, OplossenWaitsForTheBoard) {
  constexpr int kStep = TSolverAssist::kPlayIntervalMs;
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  // 31 moves from the ordered board.
  s.SetBoard({8, 6, 7, 2, 5, 4, 3, 0, 1});
  s.Command(cmSolve);
  s.OnProgram([&] { s.Game()->Assist().WaitForSearch(); });
  s.Advance(kStep);
  ASSERT_EQ(s.Session().Moves(), 2);
  s.Resize(8, 8);
  ASSERT_FALSE(s.Game()->BoardShown());
  s.Advance(20 * kStep);
  EXPECT_EQ(s.Session().Moves(), 2);
  EXPECT_TRUE(s.Game()->Assist().Playing());
  s.Resize(80, 25);
  EXPECT_EQ(s.Session().Moves(), 3);
  s.Advance(kStep - 20);
  EXPECT_EQ(s.Session().Moves(), 3);
  s.Advance(20);
  EXPECT_EQ(s.Session().Moves(), 4);
  EXPECT_EQ(CheckBoardReadable(s), "");
}

}  // namespace
