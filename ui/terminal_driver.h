// The real terminal behind TDriver: raw keyboard and mouse input, full-screen output on the
// alternate screen.
//
// Open takes the terminal over: raw mode (Ctrl+C and Ctrl+Z still raise SIGINT and SIGTSTP),
// the alternate screen, a hidden cursor, auto-wrap off and mouse reporting on. The terminal gets
// back exactly what it had (modes and termios) from Close or the destructor, at exit(), on
// SIGTERM, SIGHUP, SIGINT and SIGQUIT and on crashes (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT);
// after those signals the process dies of the same signal with the default action. When input ends
// or fails (the terminal hung up), the driver does the same as for SIGHUP. Ctrl+Z gives the
// terminal back and stops the process; once continued, the driver takes the terminal over again
// and the next GetEvent returns evResize so that the program draws everything anew.
// When no shell could continue the process (its process group is orphaned, as when the game is
// the first process of its terminal), Ctrl+Z does nothing at all. The monotonic clock leaves out
// the time the process spent stopped. SIGINT, SIGHUP, SIGTERM, SIGQUIT and SIGTSTP stay ignored
// when they were ignored before Open.
//
// No write to the terminal waits for ever: a terminal that reads nothing for a second costs a
// frame (the next one repaints everything) or, on the way out, the sequences that restore its
// modes, but never keeps the program from ending.
//
// Only one driver in a process can have a terminal open at a time; the signal handlers act on
// that one. Open installs the handlers and Close puts the previous ones back.
//
// Typical use in main:
//   std::string why;
//   if (!TTerminalDriver::CanOpen(0, 1, &why)) { print why; return 1; }
//   TTerminalDriver driver;
//   if (!driver.Open(&why)) { print why; return 1; }
//   ... run the program on `driver` ...
//   driver.Close();  // or let the destructor do it
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/driver.h"
#include "ui/input_decoder.h"
#include "ui/terminal_output.h"

// A monotonic clock with the time the process spent stopped taken out. It is given readings of a
// monotonic clock that runs on while the process is stopped. Async-signal-safe: the stop is
// noted from a signal handler.
class TStoppableClock {
 public:
  int64_t Now(int64_t rawMs) const;
  // The process is about to stop.
  void Stopping(int64_t rawMs);
  // The process runs again; without a Stopping before, nothing happened.
  void Continued(int64_t rawMs);

 private:
  std::atomic<int64_t> stopped_{0};
  std::atomic<int64_t> stopStart_{-1};
};

// How the driver writes to the terminal, exposed for the tests: writes everything, through
// EINTR, partial writes and a full descriptor, which it makes non-blocking meanwhile, so that a
// terminal that reads nothing cannot hold the program even when the descriptor blocks. Gives
// up on errors, after `stallMs` without progress and, when `totalMs` >= 0, after `totalMs` in
// all. True when everything was written. Async-signal-safe.
bool WriteBounded(int fd, const char* data, size_t n, int stallMs, int totalMs);

// Where a process stands among the jobs of its session.
struct TJobPlace {
  pid_t Pid = 0;
  pid_t Session = 0;
  pid_t Group = 0;
  pid_t ParentSession = 0;  // -1 when unknown
  pid_t ParentGroup = 0;    // -1 when unknown
};

class TTerminalDriver : public TDriver {
 public:
  // The size reported when the terminal does not tell its own.
  static constexpr TPoint kFallbackSize = {80, 25};
  // Sizes beyond this are reported as this.
  static constexpr int kMaxSize = 1000;

  // Works on `inFd` (input and terminal modes) and `outFd` (output); does not touch the terminal
  // before Open. Chooses UTF-8 or ASCII output from the locale, and the colours from the
  // terminfo entry of TERM and from NO_COLOR.
  explicit TTerminalDriver(int inFd = 0, int outFd = 1);
  ~TTerminalDriver() override;
  TTerminalDriver(const TTerminalDriver&) = delete;
  TTerminalDriver& operator=(const TTerminalDriver&) = delete;

  // Whether a full-screen program can run here: both descriptors are terminals and TERM is set
  // and not "dumb". If not, stores a message for the user in *why (when given).
  static bool CanOpen(int inFd, int outFd, std::string* why);
  // Whether the user's locale (LC_ALL, LC_CTYPE, LANG) uses UTF-8. Leaves the program's locale
  // as it was.
  static bool LocaleIsUtf8();

  // Takes the terminal over (see above). Returns false with a message in *why, leaving the
  // terminal untouched, when CanOpen refuses, the terminal modes cannot be read, or another
  // driver has a terminal open.
  bool Open(std::string* why = nullptr);
  // Gives the terminal back as it was before Open. Does nothing when not open.
  void Close();
  bool IsOpen() const { return open_; }

  // Whether characters are written as UTF-8 (otherwise as their ASCII look-alikes).
  bool Utf8() const { return output_.Utf8(); }
  void SetUtf8(bool utf8);
  bool Monochrome() const override { return output_.Colours() == TColourMode::Mono; }

  TPoint GetSize() override { return size_; }
  void Present(const TScreenBuffer& screen) override;
  void Invalidate() override { output_.Invalidate(); }
  // Returns false at once while the driver is not open.
  bool GetEvent(TEvent& event, int timeoutMs) override;
  TTimeOfDay GetTime() override;
  // CLOCK_MONOTONIC without the time spent stopped by Ctrl+Z.
  int64_t GetMonotonicMs() override;
  uint32_t GetRandomSeed() override;

  // Whether a stop signal would be discarded for a process at `place` because its process group
  // is orphaned: nothing in the session outside the group could continue it. False when that
  // cannot be told without looking at the other members of the group.
  static bool StopWouldBeDiscarded(const TJobPlace& place);

  // What the program keeps, written on the way out: called, on the main thread, after the
  // terminal is given back when SIGTERM, SIGHUP, SIGINT or SIGQUIT ends the program or input
  // ends, and before Ctrl+Z stops it (not on a crash). It runs inside a signal handler, so it
  // must be async-signal-safe, must not touch the terminal and must be quick. nullptr: none.
  static void SetKeepHook(void (*hook)());

 private:
  TPoint QuerySize() const;
  bool TakeSignalEvent(TEvent& event);
  // Reads what the terminal has sent; false when the terminal has gone away.
  bool ReadInput();

  int inFd_;
  int outFd_;
  bool open_ = false;
  TPoint size_ = kFallbackSize;
  TInputDecoder decoder_;
  TTerminalOutput output_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};
