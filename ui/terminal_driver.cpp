#include "ui/terminal_driver.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "ui/terminal_caps.h"

namespace {

// Alternate screen, hidden cursor, no auto-wrap, mouse button and drag reports in SGR form, a
// cleared screen.
constexpr char kEnterModes[] =
    "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[0m\x1b[2J";
// The reverse. CAN first aborts an escape sequence cut off half-way by a signal, and ending
// synchronized output matters when a frame was cut off: the terminal would stay frozen.
constexpr char kLeaveModes[] =
    "\x18\x1b[?2026l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// SIGQUIT too: with ISIG on, Ctrl+\ raises it and would otherwise leave the terminal raw.
constexpr int kExitSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT,  SIGQUIT, SIGSEGV, SIGBUS,
                                   SIGFPE,  SIGILL, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kSignalCount = static_cast<int>(std::size(kHandledSignals));

// The terminal the open driver owns. Shared with the signal handlers, which may only use
// async-signal-safe calls, so everything they need is prepared here beforehand.
// Where the terminal stands: given back, in the driver's modes, or on its way between the two.
enum TModes : int { kGivenBack, kRaw, kChanging };
static_assert(std::atomic<int>::is_always_lock_free, "the handlers need a lock-free state");

struct TOwnedTerminal {
  volatile sig_atomic_t Owned = 0;  // a driver is open
  // Changed only by whoever moves it from kGivenBack or kRaw to kChanging, so that the modes
  // are given back once however many signals arrive, on whichever thread.
  std::atomic<int> Modes{kGivenBack};
  volatile sig_atomic_t Resized = 0;
  volatile sig_atomic_t Continued = 0;
  volatile sig_atomic_t Repaint = 0;  // what the terminal shows is lost
  volatile sig_atomic_t Writing = 0;  // a frame is being written
  int InFd = -1;
  int OutFd = -1;
  int OutFlags = -1;  // the output descriptor's file status flags before Open (-1: unknown)
  int WakeFd = -1;    // write end of the driver's self-pipe
  termios Saved{};
  termios RawModes{};
  struct sigaction OldActions[kSignalCount];
  bool Installed[kSignalCount] = {};
};

TOwnedTerminal g;
std::atomic<void (*)()> gKeepHook{nullptr};

void RunKeepHook() {
  if (void (*hook)() = gKeepHook.load()) hook();
}
TStoppableClock gRunTime;

int64_t RawMonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// A second without progress costs a frame; the restoring sequences get a second in all.
constexpr int kFrameStallMs = 1000;
constexpr int kModesMs = 1000;

}  // namespace

bool WriteBounded(int fd, const char* data, size_t n, int stallMs, int totalMs) {
  int flags = fcntl(fd, F_GETFL);
  bool madeNonBlocking =
      flags >= 0 && !(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  const int64_t start = RawMonotonicMs();
  int64_t progress = start;
  bool ok = true;
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= static_cast<size_t>(w);
      progress = RawMonotonicMs();
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int64_t now = RawMonotonicMs();
      int64_t left = progress + stallMs - now;
      if (totalMs >= 0) left = std::min<int64_t>(left, start + totalMs - now);
      if (left > 0) {
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, static_cast<int>(left)) >= 0 || errno == EINTR) continue;
      }
    }
    ok = false;
    break;
  }
  if (madeNonBlocking) fcntl(fd, F_SETFL, flags);
  return ok;
}

namespace {

// Blocks every asynchronous signal on the calling thread while it lives, so that no handler
// interrupts a change of the terminal's modes half-way. Async-signal-safe.
class TModesChange {
 public:
  TModesChange() {
    sigset_t all;
    sigfillset(&all);
    for (int sig : kCrashSignals) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~TModesChange() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  TModesChange(const TModesChange&) = delete;
  TModesChange& operator=(const TModesChange&) = delete;

  // Takes the modes from `from` to kChanging. When another thread is changing them (a crash
  // on a worker while the main thread restores), waits until it is done, bounded by the time
  // the restoring sequences may take. False when there is nothing to do.
  static bool Begin(int from) {
    for (int waited = 0;; ++waited) {
      int modes = from;
      if (g.Modes.compare_exchange_strong(modes, kChanging)) return true;
      if (modes != kChanging || waited >= 2 * kModesMs) return false;
      timespec ms = {0, 1'000'000};
      nanosleep(&ms, nullptr);
    }
  }

 private:
  sigset_t old_;
};

// The one way the terminal is given back. Async-signal-safe and idempotent: a signal that
// arrives meanwhile waits until the modes are back, and then finds nothing to do.
void LeaveTerminal() {
  TModesChange change;
  if (!TModesChange::Begin(kRaw)) return;
  WriteBounded(g.OutFd, kLeaveModes, sizeof kLeaveModes - 1, kModesMs, kModesMs);
  // A frame under way may have left the descriptor non-blocking.
  if (g.OutFlags >= 0) fcntl(g.OutFd, F_SETFL, g.OutFlags);
  tcsetattr(g.InFd, TCSANOW, &g.Saved);
  g.Modes = kGivenBack;
}

// Async-signal-safe.
void EnterTerminal() {
  TModesChange change;
  if (!TModesChange::Begin(kGivenBack)) return;
  tcsetattr(g.InFd, TCSANOW, &g.RawModes);
  // Output the line discipline stopped (Ctrl+S) while the terminal was given back would stay
  // stopped: in raw mode no key restarts it.
  tcflow(g.OutFd, TCOON);
  // A frame under way when the process was stopped goes on writing without blocking.
  if (g.Writing && g.OutFlags >= 0) fcntl(g.OutFd, F_SETFL, g.OutFlags | O_NONBLOCK);
  WriteBounded(g.OutFd, kEnterModes, sizeof kEnterModes - 1, kModesMs, kModesMs);
  g.Modes = kRaw;
}

void Wake() {
  if (g.WakeFd >= 0) {
    ssize_t ignored = write(g.WakeFd, "", 1);
    (void)ignored;
  }
}

// Dies of `sig` with its default action, as if the driver had never caught it.
[[noreturn]] void DieOf(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Only reached for signals whose default action does not terminate.
  _exit(128 + sig);
}

void OnExitSignal(int sig) {
  LeaveTerminal();
  DieOf(sig);
}

// The program is told to end: the terminal first, then what it keeps.
void OnQuitSignal(int sig) {
  LeaveTerminal();
  RunKeepHook();
  DieOf(sig);
}

TJobPlace CurrentJobPlace() {
  TJobPlace place;
  place.Pid = getpid();
  place.Session = getsid(0);
  place.Group = getpgrp();
  pid_t parent = getppid();
  place.ParentSession = getsid(parent);
  place.ParentGroup = getpgid(parent);
  return place;
}

void OnStop(int) {
  int savedErrno = errno;
  // The stop would be discarded: giving the terminal back only to take it again at once would
  // open a window in which the line discipline acts on flow control keys.
  if (TTerminalDriver::StopWouldBeDiscarded(CurrentJobPlace())) {
    errno = savedErrno;
    return;
  }
  LeaveTerminal();
  RunKeepHook();
  gRunTime.Stopping(RawMonotonicMs());
  // Stop by SIGTSTP with its default action rather than by SIGSTOP: the kernel discards it
  // when no shell could ever continue the process (an orphaned process group), where SIGSTOP
  // would freeze the game for good. SIGTSTP is blocked in here, so it is delivered when
  // unblocked, and blocked again before the handler is put back.
  struct sigaction dfl {
  }, mine{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  gRunTime.Continued(RawMonotonicMs());
  sigaction(SIGTSTP, &mine, nullptr);
  // SIGCONT is blocked while this runs, so after a real stop its handler takes the terminal
  // back once this one has returned. When the stop was discarded no SIGCONT comes: take the
  // terminal back here.
  sigset_t pending;
  if (sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT) && g.Owned) {
    EnterTerminal();
    g.Continued = 1;
    g.Repaint = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  int savedErrno = errno;
  if (g.Owned) {
    EnterTerminal();
    g.Continued = 1;
    g.Repaint = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  g.Resized = 1;
  g.Repaint = 1;
  Wake();
  errno = savedErrno;
}

void AtExit() {
  if (g.Owned) LeaveTerminal();
}

// The handlers for the crash signals run on their own stack, so that a stack overflow can
// still give the terminal back.
void EnsureAlternateStack() {
  static char stack[64 * 1024];
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = sizeof stack;
  sigaltstack(&ss, nullptr);
}

sigset_t HandledSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandledSignals) sigaddset(&set, sig);
  return set;
}

bool Contains(const int* begin, const int* end, int sig) {
  return std::find(begin, end, sig) != end;
}

void InstallHandlers() {
  EnsureAlternateStack();
  for (int i = 0; i < kSignalCount; ++i) {
    int sig = kHandledSignals[i];
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    bool keepIgnored =
        sig == SIGTSTP || Contains(std::begin(kExitSignals), std::end(kExitSignals), sig);
    if (keepIgnored && old.sa_handler == SIG_IGN && !(old.sa_flags & SA_SIGINFO)) continue;
    struct sigaction sa {};
    // No terminal signal interrupts the handling of another.
    sa.sa_mask = HandledSet();
    if (Contains(std::begin(kCrashSignals), std::end(kCrashSignals), sig)) {
      sa.sa_handler = OnExitSignal;
      sa.sa_flags = SA_ONSTACK;
    } else if (sig == SIGTSTP) {
      sa.sa_handler = OnStop;
      sa.sa_flags = SA_RESTART;
    } else if (sig == SIGCONT) {
      sa.sa_handler = OnContinue;
      sa.sa_flags = SA_RESTART;
    } else if (sig == SIGWINCH) {
      sa.sa_handler = OnResize;
      sa.sa_flags = SA_RESTART;
    } else {
      sa.sa_handler = OnQuitSignal;
    }
    g.OldActions[i] = old;
    g.Installed[i] = sigaction(sig, &sa, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (g.Installed[i]) sigaction(kHandledSignals[i], &g.OldActions[i], nullptr);
    g.Installed[i] = false;
  }
}

termios MakeRaw(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ISIG stays on: Ctrl+C and Ctrl+Z keep raising their signals.
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

void SetWhy(std::string* why, const std::string& text) {
  if (why != nullptr) *why = text;
}

bool NamesUtf8(const char* s) {
  return s != nullptr && (strcasestr(s, "utf-8") != nullptr || strcasestr(s, "utf8") != nullptr);
}

}  // namespace

TTerminalDriver::TTerminalDriver(int inFd, int outFd)
    : inFd_(inFd), outFd_(outFd), output_(LocaleIsUtf8()) {
  decoder_.SetUtf8(output_.Utf8());
  const TTerminalCaps caps = ReadTerminalCaps(nullptr);
  output_.SetColours(caps.Mode(std::getenv("NO_COLOR")), caps);
}

TTerminalDriver::~TTerminalDriver() {
  Close();
}

bool TTerminalDriver::CanOpen(int inFd, int outFd, std::string* why) {
  if (!isatty(inFd)) {
    SetWhy(why, "de invoer is geen terminal");
    return false;
  }
  if (!isatty(outFd)) {
    SetWhy(why, "de uitvoer is geen terminal");
    return false;
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    SetWhy(why, "TERM is niet ingesteld; het terminaltype is onbekend");
    return false;
  }
  if (std::strcmp(term, "dumb") == 0) {
    SetWhy(why, "deze terminal (TERM=dumb) kan geen volledig scherm tonen");
    return false;
  }
  return true;
}

bool TTerminalDriver::LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string previous = current != nullptr ? current : "C";
  bool utf8;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    utf8 = NamesUtf8(nl_langinfo(CODESET));
  } else {
    // The locale is not installed; what the user asked for still tells the terminal's encoding.
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(var);
      if (value != nullptr && *value != '\0') {
        name = value;
        break;
      }
    }
    utf8 = NamesUtf8(name);
  }
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

void TTerminalDriver::SetUtf8(bool utf8) {
  output_.SetUtf8(utf8);
  decoder_.SetUtf8(utf8);
}

bool TTerminalDriver::Open(std::string* why) {
  if (open_) return true;
  if (g.Owned) {
    SetWhy(why, "er is al een terminal in gebruik");
    return false;
  }
  if (!CanOpen(inFd_, outFd_, why)) return false;
  termios saved;
  if (tcgetattr(inFd_, &saved) != 0) {
    SetWhy(why, std::string("de terminalinstellingen zijn niet te lezen: ") + std::strerror(errno));
    return false;
  }
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    SetWhy(why, std::string("geen pipe: ") + std::strerror(errno));
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];

  sigset_t handled = HandledSet();
  sigset_t oldMask;
  pthread_sigmask(SIG_BLOCK, &handled, &oldMask);
  g.InFd = inFd_;
  g.OutFd = outFd_;
  g.WakeFd = wakeWrite_;
  g.Saved = saved;
  g.RawModes = MakeRaw(saved);
  g.OutFlags = fcntl(outFd_, F_GETFL);
  g.Writing = 0;
  g.Resized = 0;
  g.Continued = 0;
  g.Repaint = 0;
  g.Owned = 1;
  EnterTerminal();
  InstallHandlers();
  static bool atExitRegistered = false;
  if (!atExitRegistered) atExitRegistered = std::atexit(AtExit) == 0;
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);

  open_ = true;
  size_ = QuerySize();
  output_.Invalidate();
  decoder_.Reset();
  return true;
}

void TTerminalDriver::Close() {
  if (!open_) return;
  sigset_t handled = HandledSet();
  sigset_t oldMask;
  pthread_sigmask(SIG_BLOCK, &handled, &oldMask);
  LeaveTerminal();
  g.Owned = 0;
  g.WakeFd = -1;
  RestoreHandlers();
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  close(wakeRead_);
  close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
  open_ = false;
}

TPoint TTerminalDriver::QuerySize() const {
  winsize ws{};
  if ((ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) &&
      (ioctl(inFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)) {
    return kFallbackSize;
  }
  return {static_cast<int16_t>(std::min<int>(ws.ws_col, kMaxSize)),
          static_cast<int16_t>(std::min<int>(ws.ws_row, kMaxSize))};
}

void TTerminalDriver::Present(const TScreenBuffer& screen) {
  if (!open_) return;
  if (g.Repaint) {
    g.Repaint = 0;
    output_.Invalidate();
  }
  g.Writing = 1;
  output_.Present(screen, [this](const std::string& bytes) {
    return WriteBounded(outFd_, bytes.data(), bytes.size(), kFrameStallMs, -1);
  });
  g.Writing = 0;
}

bool TTerminalDriver::TakeSignalEvent(TEvent& event) {
  if (!g.Resized && !g.Continued) return false;
  // Cleared before the size is read: a resize after this point reports again.
  g.Resized = 0;
  g.Continued = 0;
  g.Repaint = 0;
  size_ = QuerySize();
  output_.Invalidate();
  event = TEvent{};
  event.What = evResize;
  return true;
}

bool TTerminalDriver::ReadInput() {
  char buf[4096];
  ssize_t n = read(inFd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.Feed(buf, static_cast<size_t>(n), RawMonotonicMs());
    return true;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  // End of input, EIO after a hang-up, or the descriptor is unusable.
  return false;
}

bool TTerminalDriver::GetEvent(TEvent& event, int timeoutMs) {
  if (!open_) return false;
  const int64_t end = timeoutMs < 0 ? -1 : RawMonotonicMs() + timeoutMs;
  bool polled = false;
  for (;;) {
    // Input already decoded comes first, in the order it was typed.
    int64_t now = RawMonotonicMs();
    decoder_.Tick(now);
    if (decoder_.Next(event)) return true;
    if (TakeSignalEvent(event)) return true;
    if (polled && end >= 0 && now >= end) return false;

    // Wait until the caller's time is up or a pending escape sequence must be resolved.
    int64_t wait = end < 0 ? -1 : std::max<int64_t>(0, end - now);
    int64_t deadline = decoder_.Deadline();
    if (deadline >= 0) {
      int64_t untilDeadline = std::max<int64_t>(0, deadline - now);
      wait = wait < 0 ? untilDeadline : std::min(wait, untilDeadline);
    }
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    int ready = poll(fds, 2, static_cast<int>(std::min<int64_t>(wait, INT_MAX)));
    polled = true;
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) && !ReadInput()) {
      // The terminal is gone: the same as being told so by SIGHUP.
      LeaveTerminal();
      RunKeepHook();
      DieOf(SIGHUP);
    }
  }
}

TTimeOfDay TTerminalDriver::GetTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 10'000'000)};
}

int64_t TTerminalDriver::GetMonotonicMs() {
  return gRunTime.Now(RawMonotonicMs());
}

void TTerminalDriver::SetKeepHook(void (*hook)()) {
  gKeepHook.store(hook);
}

bool TTerminalDriver::StopWouldBeDiscarded(const TJobPlace& place) {
  // A session leader's group has no member whose parent is in the session outside it; nor has
  // a group whose process was handed to init or another session when its parent ended.
  if (place.Pid == place.Session || place.ParentSession != place.Session) return true;
  // A parent in another group of the session, a shell with job control, can continue it.
  if (place.ParentGroup != place.Group) return false;
  // Started without job control by the session's first process, e.g. a script run by the
  // terminal itself.
  return place.Group == place.Session;
}

int64_t TStoppableClock::Now(int64_t rawMs) const {
  int64_t start = stopStart_.load(std::memory_order_relaxed);
  if (start >= 0 && start < rawMs) rawMs = start;
  return rawMs - stopped_.load(std::memory_order_relaxed);
}

void TStoppableClock::Stopping(int64_t rawMs) {
  stopStart_.store(rawMs, std::memory_order_relaxed);
}

void TStoppableClock::Continued(int64_t rawMs) {
  int64_t start = stopStart_.exchange(-1, std::memory_order_relaxed);
  if (start >= 0 && rawMs > start) stopped_.fetch_add(rawMs - start, std::memory_order_relaxed);
}

uint32_t TTerminalDriver::GetRandomSeed() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 30) ^
               (static_cast<uint64_t>(getpid()) << 20);
  // splitmix64 finaliser: every input bit affects every output bit.
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<uint32_t>(x ^ (x >> 32));
}
