// The game kept while it is played: changes written once the delay is up, several at once,
// the event loop woken for it with the play clock, the latest state written from a signal.
#include "core/game_keeper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "core/game_record.h"
#include "core/state_file.h"
#include "support/temp_dir.h"

namespace {

TGameSession Game3() {
  TGameSession s({3, true, true, true});
  TPuzzle start(3);
  start.Slide(mvRight);
  start.Slide(mvDown);
  s.StartFrom(start, false);
  return s;
}

std::optional<TSavedGame> OnDisk(const std::string& dir) {
  std::optional<std::string> text = ReadSmallFile(dir + "/game", kMaxSavedGameBytes, nullptr);
  if (!text) return std::nullopt;
  return ParseSavedGame(*text, nullptr);
}

TEST(GameKeeper, TheEarlierOfTwoWaitLimits) {
  struct Case {
    int a, b, earlier;
  } cases[] = {{-1, -1, -1},    {-1, 300, 300},  {300, -1, 300}, {0, 300, 0},
               {500, 300, 300}, {300, 500, 300}, {-1, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(EarlierWaitLimit(c.a, c.b), c.earlier) << c.a << " " << c.b;
}

TEST(GameKeeper, ChangesAreWrittenTogetherOnceTheirSecondComes) {
  TempDir home;
  const std::string dir = home / "getorde";
  TGameKeeper keeper(dir);
  ASSERT_EQ(keeper.Load().State, TGameStore::TLoadState::Missing);
  TGameSession s = Game3();
  int64_t now = 10'400;  // 400 ms into a second
  EXPECT_EQ(keeper.WaitLimit(now), -1);
  keeper.Notice(s, now);
  // Due at 12'000, woken 10 ms after it begins as the play clock is.
  EXPECT_EQ(keeper.WaitLimit(now), 1610);
  ASSERT_TRUE(s.Slide(mvUp, now += 300));
  keeper.Notice(s, now);     // a second change does not push the save back
  keeper.Poll(now += 1200);  // 11'900
  EXPECT_FALSE(OnDisk(dir));
  EXPECT_EQ(keeper.WaitLimit(now), 110);
  keeper.Poll(now += 100);  // 12'000
  std::optional<TSavedGame> saved = OnDisk(dir);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, RecordOf(s));
  EXPECT_FALSE(keeper.SavePending());
  EXPECT_EQ(keeper.WaitLimit(now), -1);
  // Nothing new: no save due.
  keeper.Notice(s, now += 50);
  EXPECT_FALSE(keeper.SavePending());
  // The clock going on alone makes no save due; the way out writes it.
  ASSERT_TRUE(s.UpdateClock(now += 3000));
  keeper.Notice(s, now);
  EXPECT_FALSE(keeper.SavePending());
  EXPECT_EQ(OnDisk(dir)->Game->PlayMillis, saved->Game->PlayMillis);
  EXPECT_EQ(keeper.SaveNow(), TGameStore::TSaveResult::Saved);
  EXPECT_EQ(OnDisk(dir)->Game->PlayMillis, s.Clock().Ms());
  EXPECT_GT(s.Clock().Ms(), saved->Game->PlayMillis);
}

TEST(GameKeeper, ASignalWritesTheLatestState) {
  TempDir home;
  const std::string dir = home / "getorde";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TGameKeeper keeper(dir);
    keeper.Load();
    keeper.ServeSignals();
    signal(SIGTERM, [](int) {
      TGameKeeper::SaveFromSignal();
      _exit(7);
    });
    TGameSession s = Game3();
    s.Slide(mvUp, 1000);
    keeper.Notice(s, 1000);  // no save due yet
    kill(getpid(), SIGTERM);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  std::optional<TSavedGame> saved = OnDisk(dir);
  ASSERT_TRUE(saved);
  ASSERT_TRUE(saved->Game);
  EXPECT_EQ(saved->Game->History, std::vector<TMove>{mvUp});
}

TEST(GameKeeper, AGameThatDoesNotOwnTheFileWritesNothing) {
  TempDir home;
  const std::string dir = home / "getorde";
  TGameKeeper first(dir), second(dir);
  first.Load();
  second.Load();
  ASSERT_EQ(second.GameStore().Ownership(), TGameStore::TOwnership::OtherOwner);
  second.ServeSignals();
  TGameSession s = Game3();
  second.Notice(s, 0);
  TGameKeeper::SaveFromSignal();
  EXPECT_EQ(second.SaveNow(), TGameStore::TSaveResult::NotOwner);
  EXPECT_FALSE(OnDisk(dir));
  // Said once.
  EXPECT_EQ(second.TakeNotes().size(), 1u);
  EXPECT_TRUE(second.TakeNotes().empty());
}

}  // namespace
