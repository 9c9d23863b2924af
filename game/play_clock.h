// TPlayClock: whole seconds of play, summed from successive readings of the driver's monotonic
// clock, so that it needs no timer (the idle handler polls it) and neither a change of the time
// of day nor a suspension of the program counts as play.
#pragma once

#include <cstdint>
#include <string>

#include "ui/object.h"

class TPlayClock : public TObject {
 public:
  // A new clock is stopped at zero.
  TPlayClock();

  bool IsRunning() const { return Running; }
  // Starts from zero.
  void Start();
  // Stops and sets the time to zero.
  void Reset();
  // Stops; the time is kept.
  void Stop();
  // Runs on from the time kept; the time while stopped is not counted.
  void Resume();
  // Reads the monotonic clock, in whole seconds, into LastSample.
  void Sample();
  // Adds the seconds since the last reading; true when the reading changed.
  bool Update();
  // Brings the clock up to date and gives the time as "mm:ss" or "hh:mm:ss" (at most 8).
  std::string FormatTime();

  bool Running = false;
  int32_t Elapsed = 0;
  int32_t LastSample = 0;
};

// The play time as text: "mm:ss" below an hour, else hours right-aligned in two columns
// (cut to two characters), then ":mm:ss".
std::string FormatPlayTime(int32_t elapsed);
