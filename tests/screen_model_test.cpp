// The terminal model that the benchmark reads the real program's output with: the game's
// screen, written by the frame differ, reads back as the board the game holds.
#include "support/screen_model.h"

#include <gtest/gtest.h>

#include "support/game_fixture.h"
#include "ui/terminal_output.h"

namespace {

TEST(ScreenModel, ReadsTheGamesBoardFromTheDiffersOutput) {
  struct Case {
    int columns, rows;
    int16_t n;
  } const cases[] = {{80, 25, 4}, {80, 25, 3}, {80, 25, 5}, {80, 24, 5}, {40, 12, 4}};
  for (const Case& c : cases) {
    GameScenario s(c.columns, c.rows);
    s.StartGame();
    s.NewGameOfSize(c.n);
    s.Key(kbLeft);
    s.Key(kbDown);
    TTerminalOutput out;
    TScreenModel screen(c.columns, c.rows);
    screen.Feed(out.Render(s.Driver.Screen()));
    EXPECT_TRUE(screen.Unmodelled.empty()) << screen.Unmodelled.front();
    EXPECT_EQ(screen.Row(0), s.Row(0));
    EXPECT_EQ(screen.AttrAt(2, 0), s.Attr(2, 0));
    TBoardView board(c.columns, c.rows, c.n);
    const std::string at = std::to_string(c.columns) + "x" + std::to_string(c.rows);
    ASSERT_TRUE(board.Read(screen)) << at;
    EXPECT_EQ(board.Values, s.Values()) << at;
    TCell hole = s.Session().Puzzle().Hole();
    EXPECT_EQ(board.HoleRow, hole.Row) << at;
    EXPECT_EQ(board.HoleCol, hole.Col) << at;
    // The info text stands clear of the keys on 80 columns.
    if (c.columns == 80) {
      EXPECT_EQ(StatusTime(screen), "00:00") << at;
    }
  }
}

}  // namespace
