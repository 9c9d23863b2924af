/*
 * Play time grows only when Update is polled: while running, it adds the whole-second difference
 * between two clock readings to Elapsed. Start and Resume take a fresh reading first, so the gap
 * before them is left out.
 */
#include "game/play_clock.h"

#include "ui/system.h"
#include "ui/text.h"

namespace {

void AppendTwoDigits(std::string& s, int32_t v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

TPlayClock::TPlayClock() {
  Reset();
}

void TPlayClock::Start() {
  Elapsed = 0;
  Sample();
  Running = true;
}

void TPlayClock::Reset() {
  Elapsed = 0;
  LastSample = 0;
  Running = false;
}

void TPlayClock::Stop() {
  Running = false;
}

void TPlayClock::Resume() {
  Sample();
  Running = true;
}

void TPlayClock::Sample() {
  LastSample = static_cast<int32_t>(GetMonotonicMs() / 1000);
}

bool TPlayClock::Update() {
  if (!Running) return false;
  int32_t old = LastSample;
  Sample();
  int32_t now = LastSample;
  // A reading below the last adds nothing, yet becomes the base for the next difference.
  if (now > old) Elapsed += now - old;
  return now != old;
}

std::string TPlayClock::FormatTime() {
  Update();
  return FormatPlayTime(Elapsed);
}

std::string FormatPlayTime(int32_t elapsed) {
  // 3725 splits into 5 seconds and 62 minutes, then 2 minutes and 1 hour.
  int32_t seconds = elapsed % 60, totalMinutes = elapsed / 60;
  int32_t minutes = totalMinutes % 60, hours = totalMinutes / 60;
  std::string s;
  if (hours > 0) {
    s = IntToStr(hours, 2).substr(0, 2);
    s += ':';
  }
  AppendTwoDigits(s, minutes);
  s += ':';
  AppendTwoDigits(s, seconds);
  return s.substr(0, 8);
}
