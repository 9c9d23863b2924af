#include "game/play_clock.h"

#include <gtest/gtest.h>

#include "ui/headless_driver.h"
#include "ui/system.h"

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

class PlayClock : public ::testing::Test {
 protected:
  PlayClock() { SetDriver(&driver); }
  ~PlayClock() override { SetDriver(nullptr); }
  THeadlessDriver driver;
};

TEST_F(PlayClock, CountsOnlyWhileRunning) {
  TPlayClock clock;
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(clock.FormatTime(), "00:00");
  driver.SetTime(10, 0, 0);
  clock.Start();
  driver.Advance(999);
  EXPECT_FALSE(clock.Update());  // still the same second
  driver.Advance(1);
  EXPECT_TRUE(clock.Update());
  EXPECT_EQ(clock.Elapsed, 1);
  driver.Advance(5000);
  clock.Stop();
  EXPECT_FALSE(clock.Update());
  EXPECT_EQ(clock.Elapsed, 1);  // time before the Stop that no Update saw is not counted
  driver.Advance(60000);
  clock.Resume();
  driver.Advance(2000);
  EXPECT_EQ(clock.FormatTime(), "00:03");
  clock.Reset();
  EXPECT_FALSE(clock.IsRunning());
  EXPECT_EQ(clock.Elapsed, 0);
  EXPECT_EQ(clock.LastSample, 0);
}

// The time of day going back (summer time ends, the clock is set) or forward (summer time
// begins, midnight) is no play: only the monotonic clock counts.
TEST_F(PlayClock, TimeOfDayJumpsAreNotPlay) {
  struct Jump {
    int Hour, Minute, Second;
  };
  const Jump jumps[] = {
      {0, 0, 0},    // past midnight
      {23, 0, 5},   // back nearly a day
      {22, 0, 5},   // back an hour, as when summer time ends
      {23, 0, 5},   // forward an hour, as when it begins
      {11, 30, 0},  // set by hand
  };
  TPlayClock clock;
  driver.SetTime(23, 59, 59);
  clock.Start();
  int32_t played = 0;
  for (const Jump& j : jumps) {
    driver.SetTime(j.Hour, j.Minute, j.Second);
    EXPECT_FALSE(clock.Update()) << j.Hour << ":" << j.Minute;
    EXPECT_EQ(clock.Elapsed, played) << j.Hour << ":" << j.Minute;
    driver.Advance(1000);
    ++played;
    EXPECT_TRUE(clock.Update());
    EXPECT_EQ(clock.Elapsed, played) << "a second after " << j.Hour << ":" << j.Minute;
  }
  EXPECT_EQ(clock.FormatTime(), "00:05");
}

// Whole seconds of the monotonic clock, wherever it stands; it never runs back, and a clock that
// did would count nothing.
TEST_F(PlayClock, CountsWholeMonotonicSeconds) {
  TPlayClock clock;
  driver.SetMonotonicMs(86'400'000LL * 40 + 700);  // forty days after boot
  clock.Start();
  driver.SetMonotonicMs(86'400'000LL * 40 + 999);
  EXPECT_FALSE(clock.Update());
  driver.SetMonotonicMs(86'400'000LL * 40 + 1000);
  EXPECT_TRUE(clock.Update());
  EXPECT_EQ(clock.Elapsed, 1);
  driver.SetMonotonicMs(86'400'000LL * 40 + 3 * 3600 * 1000 + 1000);
  EXPECT_TRUE(clock.Update());
  EXPECT_EQ(clock.Elapsed, 1 + 3 * 3600);
  EXPECT_EQ(clock.FormatTime(), " 3:00:01");
  driver.SetMonotonicMs(86'400'000LL * 40);
  clock.Update();
  EXPECT_EQ(clock.Elapsed, 1 + 3 * 3600);
}

TEST_F(PlayClock, StartBeginsAtZero) {
  TPlayClock clock;
  driver.SetTime(8, 0, 0);
  clock.Start();
  driver.Advance(10000);
  clock.Update();
  EXPECT_EQ(clock.Elapsed, 10);
  clock.Start();
  EXPECT_EQ(clock.Elapsed, 0);
}

}  // namespace
