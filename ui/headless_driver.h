// An in-memory driver for tests: scripted input, clocks and a random seed that the test sets,
// and the presented screen kept as characters and colours.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "ui/driver.h"

class THeadlessDriver : public TDriver {
 public:
  THeadlessDriver(int width = 80, int height = 25);

  TPoint GetSize() override { return Size; }
  void Present(const TScreenBuffer& screen) override;
  void Invalidate() override { Valid = false; }
  // Returns the next queued event. When none is queued and the caller would wait, OnWait
  // runs first (a test uses it to hand control back to itself); without it the wait fails.
  // A caller that keeps asking without waiting spins: after kSpinLimit such calls in a row,
  // OnWait (when set) runs as for a wait, so that a test gets control back and can see it in Polls.
  bool GetEvent(TEvent& event, int timeoutMs) override;
  TTimeOfDay GetTime() override;
  int64_t GetMonotonicMs() override { return MonotonicMs; }
  uint32_t GetRandomSeed() override { return Seed; }
  bool Monochrome() const override { return Mono; }

  void PushEvent(const TEvent& event) { Queue.push_back(event); }
  void PushKey(uint16_t keyCode) { PushEvent(TEvent::Key(keyCode)); }
  // A press and a release of the left button at a screen cell.
  void PushClick(int x, int y);
  // Changes the screen size; the next GetEvent reports evResize.
  void Resize(int width, int height);
  // Sets the time of day (kept in milliseconds since midnight; it wraps at midnight). The
  // monotonic clock does not move: as when the system clock is set or summer time ends.
  void SetTime(int hour, int minute, int second, int hundredths = 0);
  // Time passes: both clocks move on.
  void Advance(int milliseconds);
  void SetMonotonicMs(int64_t ms) { MonotonicMs = ms; }
  bool HasPendingInput() const { return !Queue.empty(); }

  // What the screen shows after the last Present.
  const TScreenBuffer& Screen() const { return Shown; }
  // Row y of the shown screen as UTF-8 text.
  std::string Row(int y) const;
  // `count` cells of row y from column x as UTF-8 text (cut at the screen's edge).
  std::string Text(int x, int y, int count) const;
  char32_t CharAt(int x, int y) const;
  uint8_t AttrAt(int x, int y) const;

  std::function<void()> OnWait;
  uint32_t Seed = 12345;
  bool Mono = false;
  int Presents = 0;      // calls of Present
  int ChangedCells = 0;  // cells that differed in the last Present
  int64_t TotalChangedCells = 0;
  // Calls of GetEvent that found nothing queued: the turns of an event loop with no input.
  int64_t Polls = 0;
  // The timeout of the last GetEvent that would wait (-1: for ever).
  int LastWaitMs = 0;
  static constexpr int kSpinLimit = 1000;

 private:
  TPoint Size;
  TScreenBuffer Shown;
  bool Valid = false;
  std::deque<TEvent> Queue;
  int64_t Millis = 0;
  int64_t MonotonicMs = 0;
  int PollsWithoutWait = 0;
};
