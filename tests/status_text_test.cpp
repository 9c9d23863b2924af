// The move count and the play time in the status line, kept current by the idle handler.
#include <gtest/gtest.h>

#include "game/commands.h"
#include "support/game_fixture.h"

namespace {

// A 4x4 board with the hole at (2, 3); Left and Right alternate between two positions.
const std::vector<int> kHoleAt23 = {1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15};

TEST(StatusText, ShowsTimeAndCountAfterANewGame) {
  GameScenario s;
  s.StartGame();
  EXPECT_EQ(s.Text(66, 24, 13), "    00:00   0");
  EXPECT_EQ(s.Text(79, 24, 1), " ");
}

TEST(StatusText, FirstMoveStartsTheClockAndIdleAdvancesIt) {
  GameScenario s;
  s.SetTime(9, 0, 0, 50);
  s.StartGame();
  s.SetBoard(kHoleAt23);
  s.Advance(5000);  // no move yet: the clock stands
  EXPECT_EQ(s.Info(), "    00:00   0");
  s.Key(kbLeft);
  EXPECT_EQ(s.Info(), "    00:00   1");
  EXPECT_TRUE(s.Session().Clock().Running());
  s.Advance(400);
  EXPECT_EQ(s.Info(), "    00:00   1");
  s.Advance(600);
  EXPECT_EQ(s.Info(), "    00:01   1");
  s.Key(kbRight);
  s.Advance(65 * 1000);
  EXPECT_EQ(s.Info(), "    01:06   2");
}

TEST(StatusText, HoursAndMidnight) {
  GameScenario s;
  s.SetTime(22, 59, 58);
  s.StartGame();
  s.SetBoard(kHoleAt23);
  s.Key(kbLeft);
  s.Advance(3600 * 1000);
  EXPECT_EQ(s.Info(), "  1:00:00   1");
  EXPECT_EQ(s.Text(67, 24, 12), " 1:00:00   1");
  s.Advance(9 * 3600 * 1000);  // through midnight: 23:59:58 to 08:59:58

  EXPECT_EQ(s.Info(), " 10:00:00   1");
}

// Summer time ends at 03:00, which becomes 02:00 again: the hour is not played twice, nor is
// the time of day going back taken for a day.
TEST(StatusText, TimeOfDayGoingBackIsNoPlay) {
  GameScenario s;
  s.SetTime(2, 59, 0);
  s.StartGame();
  s.SetBoard(kHoleAt23);
  s.Key(kbLeft);
  s.Advance(59 * 1000);
  EXPECT_EQ(s.Info(), "    00:59   1");
  s.SetTime(2, 0, 0);
  s.Advance(2000);
  EXPECT_EQ(s.Info(), "    01:01   1");
  s.SetTime(3, 0, 2);  // and forward again
  s.Advance(1000);
  EXPECT_EQ(s.Info(), "    01:02   1");
}

TEST(StatusText, CountShowsThreeColumnsOnly) {
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  s.OnProgram([&] {
    s.Game()->Session().SetCount(1233);
    s.Game()->UpdateStatus();
  });
  s.Key(kbLeft);
  EXPECT_EQ(s.Session().Moves(), 1234);
  EXPECT_EQ(s.Info(), "    00:00 123");
}

TEST(StatusText, CountStopsAtTheLargestValue) {
  GameScenario s;
  s.StartGame();
  s.SetBoard(kHoleAt23);
  s.OnProgram([&] { s.Game()->Session().SetCount(32767); });
  s.Key(kbLeft);
  EXPECT_EQ(s.Session().Moves(), 32767);
}

TEST(StatusText, DisplayFlagsChooseTheForm) {
  struct Case {
    bool time, moves;
    const char* info;
  } cases[] = {
      {true, true, "    02:05   7"},
      {true, false, "        02:05"},
      {false, true, "            7"},
      {false, false, "             "},
  };
  for (const auto& c : cases) {
    GameScenario s;
    s.StartGame();
    s.SetBoard(kHoleAt23);
    s.ChangeSettings([&](TGameSettings& settings) {
      settings.ShowTime = c.time;
      settings.ShowMoves = c.moves;
    });
    for (int i = 0; i < 7; ++i) s.Key(i % 2 ? kbRight : kbLeft);
    s.Advance(125 * 1000);
    EXPECT_EQ(s.Info(), c.info) << c.time << c.moves;
    // The clock runs on unseen.
    EXPECT_EQ(s.Session().Clock().Seconds(), 125);
  }
}

TEST(StatusText, ShuffleCountsNothing) {
  GameScenario s;
  s.StartGame();
  s.OnProgram([&] { s.Game()->NewGame(); });
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_TRUE(s.Session().History().empty());
  EXPECT_FALSE(s.Session().Clock().Running());
}

}  // namespace
