// The game session on its own: its rules, its history with undo and redo, its clock and the
// notice of each change, with the draws and the times passed in.
#include "core/game_session.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PlayTime, TextForms) {
  struct Case {
    int32_t seconds;
    const char* text;
  } cases[] = {
      {0, "00:00"},
      {7, "00:07"},
      {12 * 60 + 34, "12:34"},
      {59 * 60 + 59, "59:59"},
      {3600, " 1:00:00"},
      {3600 + 2 * 60 + 3, " 1:02:03"},
      {10 * 3600, "10:00:00"},
      {12 * 3600 + 34 * 60 + 56, "12:34:56"},
      {99 * 3600 + 59 * 60 + 59, "99:59:59"},
      // From 100 hours on, the first two digits of the hours.
      {123 * 3600 + 4 * 60 + 5, "12:04:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
}

TEST(PlayTime, CountsOnlyWhileRunning) {
  TPlayTime clock;
  EXPECT_FALSE(clock.Running());
  EXPECT_EQ(clock.Ms(), 0);
  int64_t now = 36'000'000;
  clock.Start(now);
  EXPECT_FALSE(clock.Update(now += 999));  // still the same second
  EXPECT_TRUE(clock.Update(now += 1));
  EXPECT_EQ(clock.Seconds(), 1);
  now += 5000;
  clock.Stop();
  EXPECT_FALSE(clock.Update(now));
  EXPECT_EQ(clock.Seconds(), 1);  // time before the Stop that no reading saw is not counted
  clock.Resume(now += 60000);
  clock.Update(now += 2000);
  EXPECT_EQ(clock.Seconds(), 3);
  EXPECT_EQ(clock.Ms(), 3000);
  clock.Reset();
  EXPECT_FALSE(clock.Running());
  EXPECT_EQ(clock.Ms(), 0);
  EXPECT_EQ(clock.LastReading(), 0);
}

// Whole seconds of the monotonic clock, wherever it stands; it never runs back, and a clock
// that did would count nothing.
TEST(PlayTime, CountsWholeMonotonicSeconds) {
  const int64_t boot = 86'400'000LL * 40;  // forty days after boot
  TPlayTime clock;
  clock.Start(boot + 700);
  EXPECT_FALSE(clock.Update(boot + 999));
  EXPECT_TRUE(clock.Update(boot + 1000));
  EXPECT_EQ(clock.Seconds(), 1);
  EXPECT_TRUE(clock.Update(boot + 3 * 3600 * 1000 + 1000));
  EXPECT_EQ(clock.Seconds(), 1 + 3 * 3600);
  EXPECT_EQ(FormatPlayTime(clock.Seconds()), " 3:00:01");
  clock.Update(boot);
  EXPECT_EQ(clock.Seconds(), 1 + 3 * 3600);
  // Set: a game taken up again is stopped at its time, and goes on from it.
  clock.Set(65'000);
  EXPECT_FALSE(clock.Running());
  clock.Resume(boot);
  clock.Update(boot + 1000);
  EXPECT_EQ(clock.Seconds(), 66);
}

// A 3x3 game on a board one move (8 to the right) from solved, with the listener counted.
class Session : public ::testing::Test {
 protected:
  Session() : game(TGameSettings{3, true, true, true}) {
    game.SetChangeListener([this] { ++told; });
    TPuzzle start(3);
    start.Slide(mvRight);  // 8 into the hole: 1 2 3 / 4 5 6 / 7 0 8
    EXPECT_TRUE(game.StartFrom(start, false));
    told = 0;
  }
  std::vector<TMove> Made() const { return {game.History().begin(), game.History().end()}; }
  std::vector<TMove> ToRedo() const { return {game.RedoMoves().begin(), game.RedoMoves().end()}; }

  TGameSession game;
  int told = 0;
  int64_t now = 5'000'000;
};

TEST_F(Session, AMoveCountsStartsTheClockAndGoesIntoTheHistory) {
  EXPECT_EQ(game.Moves(), 0);
  EXPECT_FALSE(game.Clock().Running());
  EXPECT_FALSE(game.Slide(mvUp, now));  // nothing below the hole
  EXPECT_EQ(game.Moves(), 0);
  EXPECT_FALSE(game.Clock().Running());
  ASSERT_TRUE(game.Slide(mvLeft, now));
  EXPECT_EQ(game.Moves(), 1);
  EXPECT_TRUE(game.Clock().Running());
  EXPECT_EQ(Made(), (std::vector<TMove>{mvLeft}));
  EXPECT_TRUE(game.IsSolved());
  // A click on a tile away from the hole moves nothing; one on the 6 above it does.
  EXPECT_FALSE(game.Click(1, 1, now));
  EXPECT_TRUE(game.Click(2, 3, now += 3000));
  EXPECT_EQ(game.Moves(), 2);
  EXPECT_EQ(game.Clock().Seconds(), 3);
  EXPECT_EQ(Made(), (std::vector<TMove>{mvLeft, mvDown}));
  // Moves forward are no change of the game.
  EXPECT_EQ(told, 0);
}

TEST_F(Session, UndoTakesMovesBackToTheStartAndNoFurther) {
  const TPuzzle start = game.Start();
  ASSERT_TRUE(game.Slide(mvRight, now));
  ASSERT_TRUE(game.Slide(mvDown, now));
  EXPECT_TRUE(game.Undo(now));
  EXPECT_EQ(game.Moves(), 3);  // an undo counts as a move
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(game.Undo(now));
  EXPECT_TRUE(game.Puzzle() == start);
  EXPECT_TRUE(game.History().empty());
  EXPECT_EQ(ToRedo(), (std::vector<TMove>{mvRight, mvDown}));
  EXPECT_FALSE(game.Undo(now));
  EXPECT_TRUE(game.Puzzle() == start);
  EXPECT_EQ(game.Moves(), 4);
  EXPECT_EQ(told, 2);
}

TEST_F(Session, RedoMakesTheMovesTakenBackAgainUntilAnotherMove) {
  ASSERT_TRUE(game.Slide(mvRight, now));
  ASSERT_TRUE(game.Slide(mvDown, now));
  const TPuzzle after = game.Puzzle();
  ASSERT_TRUE(game.Undo(now));
  ASSERT_TRUE(game.Undo(now));
  EXPECT_TRUE(game.Redo(now));
  EXPECT_TRUE(game.Redo(now));
  EXPECT_TRUE(game.Puzzle() == after);
  EXPECT_FALSE(game.Redo(now));
  EXPECT_EQ(game.Moves(), 6);
  // Each undo and redo is a change of the game; the redo that could not be made is none.
  EXPECT_EQ(told, 4);
  EXPECT_EQ(Made(), (std::vector<TMove>{mvRight, mvDown}));
  // The move a redo would make keeps the rest to redo; any other forgets it.
  ASSERT_TRUE(game.Undo(now));
  ASSERT_TRUE(game.Undo(now));
  ASSERT_TRUE(game.Slide(mvRight, now));
  EXPECT_EQ(ToRedo(), (std::vector<TMove>{mvDown}));
  ASSERT_TRUE(game.Slide(mvLeft, now));
  EXPECT_TRUE(ToRedo().empty());
  EXPECT_FALSE(game.Redo(now));
  EXPECT_EQ(Made(), (std::vector<TMove>{mvRight, mvLeft}));
  EXPECT_EQ(game.FullPath(), (std::vector<TMove>{mvRight, mvLeft}));
}

TEST_F(Session, RestartKeepsTheStartAndTheHelpNewGameForgetsBoth) {
  const TPuzzle start = game.Start();
  ASSERT_TRUE(game.Slide(mvRight, now));
  game.UpdateClock(now += 4000);
  game.MarkAssisted();
  EXPECT_FALSE(game.MayBeRecord());
  game.Restart();
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(game.Puzzle() == start);
  EXPECT_EQ(game.Moves(), 0);
  EXPECT_TRUE(game.FullPath().empty());
  EXPECT_FALSE(game.Clock().Running());
  EXPECT_EQ(game.Clock().Ms(), 0);
  // The player has seen the hints for this start.
  EXPECT_TRUE(game.Assisted());
  // Right and left cancel, then right, down, left and up turn three tiles around the hole's
  // corner: the shuffle ends after one pass.
  const int ending[6] = {mvRight, mvLeft, mvRight, mvDown, mvLeft, mvUp};
  int draw = 0;
  game.NewGame([&](int) { return ending[draw++ % 6]; });
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(game.Assisted());
  EXPECT_TRUE(game.MayBeRecord());
  EXPECT_FALSE(game.Permuted());
  EXPECT_TRUE(game.Puzzle() == game.Start());
  EXPECT_FALSE(game.IsSolved());
}

TEST_F(Session, NewGameMixesOrPermutesAsTheSettingsSay) {
  // Without "Spel moet uitkomen" on 3x3 with every draw 0: the worked permutation.
  int draws = 0;
  EXPECT_TRUE(game.ChangeSettings({3, false, true, true}, [&](int) {
    ++draws;
    return 0;
  }));
  EXPECT_EQ(draws, 9);
  const int16_t worked[9] = {4, 7, 5, 1, 0, 2, 6, 3, 8};
  TPuzzle want(3);
  ASSERT_TRUE(want.Assign(worked, 9));
  EXPECT_TRUE(game.Puzzle() == want);
  EXPECT_TRUE(game.Permuted());
  EXPECT_FALSE(game.MayBeRecord());
  // With it: mixed by moves, which draw from the four directions only.
  draws = 0;
  int cycle = 0;
  EXPECT_TRUE(game.ChangeSettings({4, true, true, true}, [&](int m) {
    EXPECT_EQ(m, 4);
    ++draws;
    return ++cycle % 4;
  }));
  EXPECT_GE(draws, 400);
  EXPECT_EQ(game.Puzzle().Size(), 4);
  EXPECT_TRUE(game.Puzzle().IsSolvable());
  EXPECT_FALSE(game.Permuted());
  EXPECT_EQ(told, 2);
  // The display options change no game.
  EXPECT_FALSE(game.ChangeSettings({4, true, false, false}, [](int) { return 0; }));
  EXPECT_EQ(told, 2);
  EXPECT_FALSE(game.Settings().ShowMoves);
  EXPECT_FALSE(game.Settings().ShowTime);
  // A size out of range is taken as the nearest one.
  game.ChangeSettings({9, true, true, true}, [&](int) { return ++cycle % 4; });
  EXPECT_EQ(game.Settings().BoardSize, 5);
  EXPECT_FALSE(game.StartFrom(TPuzzle(3), false));
  EXPECT_EQ(game.Puzzle().Size(), 5);
}

TEST_F(Session, ThePauseStopsTheClockAndTheMoves) {
  // Before the first move the clock stays at zero through a pause.
  game.Pause();
  EXPECT_FALSE(game.Slide(mvRight, now));
  game.Resume(now += 2000);
  EXPECT_FALSE(game.Clock().Running());
  ASSERT_TRUE(game.Slide(mvRight, now));
  game.UpdateClock(now += 3000);
  game.Pause();
  EXPECT_TRUE(game.Paused());
  EXPECT_FALSE(game.Slide(mvLeft, now));
  EXPECT_FALSE(game.Undo(now));
  EXPECT_FALSE(game.Clock().Running());
  game.UpdateClock(now += 60000);
  game.Resume(now);
  game.UpdateClock(now += 1000);
  EXPECT_EQ(game.Clock().Seconds(), 4);
  EXPECT_EQ(game.Moves(), 1);
  EXPECT_EQ(told, 0);
}

TEST_F(Session, TheCountStopsAtTheLargestValue) {
  game.SetCount(INT16_MAX - 1);
  ASSERT_TRUE(game.Slide(mvRight, now));
  ASSERT_TRUE(game.Slide(mvLeft, now));
  EXPECT_EQ(game.Moves(), INT16_MAX);
}

}  // namespace
