// The real program on a pseudo-terminal of our own: spawns it with a fixed window size,
// TERM=xterm-256color and a UTF-8 locale, feeds what it writes into a screen model, and sends
// it keys and mouse reports as a terminal would.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/screen_model.h"

// Nanoseconds on CLOCK_MONOTONIC.
int64_t MonotonicNs();

// Points the program's kept files (the game in progress, the best times) at a new temporary
// folder, removed at exit, for this process and the programs it starts: a benchmark neither
// reads nor writes the user's files, and every run starts from a new game, not a kept one.
void UsePrivateStateFolders();

class TPtySession {
 public:
  TPtySession(int width = 80, int height = 25);
  // Kills a child that is still running and reaps it.
  ~TPtySession();
  TPtySession(const TPtySession&) = delete;
  TPtySession& operator=(const TPtySession&) = delete;

  // Starts `program`; false with a message in *why when the pty or the process cannot be made.
  bool Spawn(const std::string& program, std::string* why);

  // Waits up to `timeoutMs` for output and reads what is there. Returns the bytes read, 0 on
  // timeout, -1 once the program has closed the terminal.
  long ReadSome(int timeoutMs);
  // Reads until a frame has ended and then `quietMs` pass without output, or `maxMs` pass.
  // Returns the bytes read meanwhile (-1 when the program went away).
  long Collect(int quietMs, int maxMs);
  // Reads until `done` holds after a frame end, or `maxMs` pass. False on timeout or exit.
  bool WaitFor(const std::function<bool()>& done, int maxMs);
  void Send(std::string_view bytes);

  // Sends Alt+X, reads until the program closes the terminal and reaps it. False when it does
  // not end within `timeoutMs` (it is then killed).
  bool Quit(int timeoutMs);

  // CPU time the running child has used, in nanoseconds (scheduler runtime, or clock ticks
  // where that is not available). -1 when it cannot be read.
  int64_t CpuNs() const;

  TScreenModel Screen;
  pid_t Pid = -1;
  int ExitStatus = -1;  // after Quit: the wait status
  struct rusage Usage = {};
  long BytesRead = 0;
  // The monotonic time at which the chunk being parsed was read.
  int64_t ChunkMonotonicNs = 0;

 private:
  bool Reap(int timeoutMs);
  int Master = -1;
  int Width;
  int Height;
};
