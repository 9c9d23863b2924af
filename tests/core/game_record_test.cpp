// The game session saved as a record and taken up again from it: every part of the game comes
// back, a solved game is not kept, and a record that does not hold together changes nothing.
#include "core/game_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A fixed series of draws, so that a new board is the same on every run.
TRandomDraw Draws(uint32_t seed = 7) {
  return [state = seed](int n) mutable {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  };
}

// Legal moves from the session's board, by always trying the same order.
void Play(TGameSession& s, int count, int64_t& now) {
  static constexpr TMove kOrder[] = {mvLeft, mvUp, mvRight, mvDown};
  for (int i = 0; i < count; ++i) {
    now += 1300;
    for (int k = 0; k < 4; ++k) {
      TMove m = kOrder[(i + k) % 4];
      // Never straight back: that would be the same board again.
      if (!s.History().empty() && m == Opposite(s.History().back())) continue;
      if (s.Slide(m, now)) break;
    }
  }
}

void ExpectSameGame(const TGameSession& a, const TGameSession& b) {
  EXPECT_EQ(a.Settings(), b.Settings());
  EXPECT_EQ(a.Start(), b.Start());
  EXPECT_EQ(a.Puzzle(), b.Puzzle());
  EXPECT_EQ(a.FullPath(), b.FullPath());
  EXPECT_EQ(a.Position(), b.Position());
  EXPECT_EQ(a.Moves(), b.Moves());
  EXPECT_EQ(a.Clock().Ms(), b.Clock().Ms());
  EXPECT_EQ(a.Assisted(), b.Assisted());
  EXPECT_EQ(a.Permuted(), b.Permuted());
}

TEST(GameRecord, RoundTripsEveryPartOfTheGame) {
  struct Case {
    TGameSettings settings;
    int moves, undos;
    bool assisted;
  } cases[] = {
      {{4, true, true, true}, 9, 2, false},
      {{3, false, false, true}, 5, 0, true},
      {{5, true, true, false}, 12, 12, false},  // all taken back: the start with a redo list
      {{3, true, false, false}, 0, 0, false},   // not a move yet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.BoardSize * 100 + c.moves * 10 + c.undos);
    TGameSession played(c.settings);
    played.NewGame(Draws());
    int64_t now = 5'000'000;
    Play(played, c.moves, now);
    for (int i = 0; i < c.undos; ++i) ASSERT_TRUE(played.Undo(now += 700));
    if (c.assisted) played.MarkAssisted();
    played.UpdateClock(now += 400);
    ASSERT_FALSE(played.IsSolved());

    const TSavedGame record = RecordOf(played);
    std::string why;
    ASSERT_TRUE(CheckSavedGame(record, &why)) << why;
    // Through the file's text, as a next start reads it.
    std::optional<TSavedGame> read = ParseSavedGame(FormatSavedGame(record), &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(*read, record);

    TGameSession taken;  // another size and settings than the record's
    int changes = 0;
    taken.SetChangeListener([&] { ++changes; });
    ASSERT_TRUE(RestoreSession(taken, *read, Draws(99)));
    EXPECT_EQ(changes, 1);
    ExpectSameGame(taken, played);
    // The clock waits for the next move, and then goes on from the time kept.
    EXPECT_FALSE(taken.Clock().Running());
    const int64_t kept = taken.Clock().Ms();
    int64_t later = 90'000'000;
    if (!taken.RedoMoves().empty()) {
      ASSERT_TRUE(taken.Redo(later));
      EXPECT_EQ(taken.Moves(), played.Moves() + 1);
      ASSERT_TRUE(taken.Undo(later += 10));
    } else {
      Play(taken, 1, later);
    }
    EXPECT_TRUE(taken.Clock().Running());
    taken.UpdateClock(later + 2100);
    EXPECT_GE(taken.Clock().Ms(), kept + 2000);
    EXPECT_LE(taken.Clock().Ms(), kept + 4000);
    // Beginstand goes back to the start that was kept.
    taken.Restart();
    EXPECT_EQ(taken.Puzzle(), played.Start());
    EXPECT_EQ(taken.Assisted(), c.assisted);
  }
}

TEST(GameRecord, ASolvedGameKeepsOnlyTheSettings) {
  TGameSession s({3, true, false, true});
  TPuzzle start(3);
  ASSERT_TRUE(start.Slide(mvRight));  // one move from solved
  ASSERT_TRUE(s.StartFrom(start, false));
  ASSERT_TRUE(s.Slide(mvLeft, 1000));
  ASSERT_TRUE(s.IsSolved());
  const TSavedGame record = RecordOf(s);
  EXPECT_FALSE(record.Game);
  EXPECT_EQ(record.Settings, (TSavedSettings{3, true, false, true}));

  // Taking it up gives a fresh board with the remembered settings.
  TGameSession next;
  EXPECT_FALSE(RestoreSession(next, record, Draws()));
  EXPECT_EQ(next.Settings(), (TGameSettings{3, true, false, true}));
  EXPECT_EQ(next.Moves(), 0);
  EXPECT_FALSE(next.IsSolved());
  EXPECT_TRUE(next.History().empty());
}

TEST(GameRecord, ARecordThatDoesNotHoldTogetherChangesNoGame) {
  TGameSession played({4, true, true, true});
  played.NewGame(Draws());
  int64_t now = 0;
  Play(played, 4, now);
  const TSavedGame good = RecordOf(played);

  ASSERT_TRUE(good.Game);
  std::vector<TSavedGame> bad(3, good);
  // A board that does not follow from the start by the history.
  TPuzzle& board = bad[0].Game.value().Board;
  ASSERT_TRUE(board.Slide(mvLeft) || board.Slide(mvRight));
  // Four moves the same way cannot all be made on a 4x4 board.
  bad[1].Game.value().Redo.assign(4, mvLeft);
  // Settings of another size than the boards.
  bad[2].Settings.BoardSize = 3;

  for (const TSavedGame& record : bad) {
    TGameSession taken({4, true, true, true});
    EXPECT_FALSE(RestoreSession(taken, record, Draws(3)));
    // A fresh game with the record's settings instead.
    EXPECT_EQ(taken.Settings().BoardSize, record.Settings.BoardSize);
    EXPECT_TRUE(taken.History().empty());
    EXPECT_EQ(taken.Moves(), 0);
  }
}

}  // namespace
