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
      {0, "00:00"},           {7, "00:07"},           {12 * 60 + 34, "12:34"},
      {59 * 60 + 59, "59:59"}, {3600, " 1:00:00"},     {3600 + 2 * 60 + 3, " 1:02:03"},
      {10 * 3600, "10:00:00"}, {12 * 3600 + 34 * 60 + 56, "12:34:56"},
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

TEST_F(PlayClock, MidnightAddsTheDay) {
  TPlayClock clock;
  driver.SetTime(23, 59, 59);
  clock.Start();
  driver.SetTime(0, 0, 0);
  EXPECT_TRUE(clock.Update());
  EXPECT_EQ(clock.Elapsed, 1);
  // A clock set back an hour counts as a day less that hour.
  driver.SetTime(23, 0, 0);
  clock.Update();
  EXPECT_EQ(clock.Elapsed, 1 + 23 * 3600);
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
