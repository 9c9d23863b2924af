/*
 * Keeps a screen, an input queue and two clocks in memory, so that a program can run without a
 * terminal. Present copies what was drawn into Shown and counts the cells that changed; Row, Text,
 * CharAt and AttrAt read that copy back. Resize changes Size and queues evResize, but the copy
 * keeps its old dimensions until the next Present. GetEvent hands out queued events oldest first
 * and turns to OnWait when a caller would block on an empty queue.
 */
#include "ui/headless_driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/text.h"

namespace {

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

}  // namespace

THeadlessDriver::THeadlessDriver(int width, int height) {
  Size = {static_cast<int16_t>(std::max(1, width)), static_cast<int16_t>(std::max(1, height))};
  Shown.Resize(Size.X, Size.Y);
}

void THeadlessDriver::Present(const TScreenBuffer& screen) {
  ++Presents;
  int changed = 0;
  // After Invalidate or a change of size there is nothing to compare with, so the whole screen
  // counts as changed: 80 by 25 gives 2000 cells.
  if (!Valid || screen.Width != Shown.Width || screen.Height != Shown.Height) {
    changed = screen.Width * screen.Height;
    Shown = screen;
  } else {
    for (size_t i = 0; i < screen.Cells.size(); ++i) {
      if (!(screen.Cells[i] == Shown.Cells[i])) {
        Shown.Cells[i] = screen.Cells[i];
        ++changed;
      }
    }
  }
  Valid = true;
  ChangedCells = changed;
  TotalChangedCells += changed;
}

bool THeadlessDriver::GetEvent(TEvent& event, int timeoutMs) {
  if (Queue.empty()) {
    ++Polls;
    // A poll with timeout 0 returns at once, but with OnWait set the 1000th in a row falls through
    // to it.
    if (timeoutMs == 0 && (!OnWait || ++PollsWithoutWait < kSpinLimit)) return false;
  }
  PollsWithoutWait = 0;
  if (timeoutMs != 0) LastWaitMs = timeoutMs;
  if (Queue.empty()) {
    if (OnWait) {
      OnWait();
    } else {
      // Nothing will ever arrive: a test forgot to end the program.
      std::fprintf(stderr, "headless driver: waiting for input that never comes\n");
      std::abort();
    }
  }
  // OnWait need not push anything; the caller then sees a wait that brought no event.
  if (Queue.empty()) return false;
  event = Queue.front();
  Queue.pop_front();
  return true;
}

TTimeOfDay THeadlessDriver::GetTime() {
  int64_t ms = Millis;
  TTimeOfDay t;
  t.Hour = static_cast<int>(ms / 3600000);
  t.Minute = static_cast<int>(ms / 60000 % 60);
  t.Second = static_cast<int>(ms / 1000 % 60);
  t.Hundredths = static_cast<int>(ms / 10 % 100);
  return t;
}

void THeadlessDriver::PushClick(int x, int y) {
  TPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  PushEvent(TEvent::MouseAt(evMouseDown, p));
  PushEvent(TEvent::MouseAt(evMouseUp, p, 0));
}

void THeadlessDriver::Resize(int width, int height) {
  Size = {static_cast<int16_t>(std::max(1, width)), static_cast<int16_t>(std::max(1, height))};
  TEvent e;
  e.What = evResize;
  PushEvent(e);
}

void THeadlessDriver::SetTime(int hour, int minute, int second, int hundredths) {
  Millis = ((static_cast<int64_t>(hour) * 60 + minute) * 60 + second) * 1000 + hundredths * 10;
  Millis = ((Millis % kDayMs) + kDayMs) % kDayMs;
}

void THeadlessDriver::Advance(int milliseconds) {
  if (milliseconds > 0) MonotonicMs += milliseconds;
  // Only the time of day can go back: Advance(-1000) at midnight gives 86399000 ms, which is
  // 23:59:59.
  Millis = ((Millis + milliseconds) % kDayMs + kDayMs) % kDayMs;
}

std::string THeadlessDriver::Row(int y) const {
  return Text(0, y, Shown.Width);
}

std::string THeadlessDriver::Text(int x, int y, int count) const {
  std::string out;
  if (y < 0 || y >= Shown.Height) return out;
  for (int i = std::max(0, x); i < x + count && i < Shown.Width; ++i)
    AppendUtf8(out, Shown.At(i, y).Ch);
  return out;
}

char32_t THeadlessDriver::CharAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Shown.Width || y >= Shown.Height) return 0;
  return Shown.At(x, y).Ch;
}

uint8_t THeadlessDriver::AttrAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= Shown.Width || y >= Shown.Height) return 0;
  return Shown.At(x, y).Attr;
}
