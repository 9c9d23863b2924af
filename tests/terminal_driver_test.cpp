// TTerminalDriver on a pseudo-terminal. The test plays the terminal on the master side: it reads
// what the driver writes and types what a user would. Behaviour that ends the process (fatal
// signals, hang-up, exit) runs in a forked child.
#include "ui/terminal_driver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int64_t CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

// Reads the `n` bytes a child writes into the pipe `fd`, waiting at most five seconds, and closes
// `fd`.
bool ReadReport(int fd, void* data, size_t n) {
  pollfd p = {fd, POLLIN, 0};
  bool ok = poll(&p, 1, 5000) == 1 && read(fd, data, n) == ssize_t(n);
  close(fd);
  return ok;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

const std::vector<std::string> kEnterSequences = {
    "\x1b[?1049h", "\x1b[?25l", "\x1b[?7l", "\x1b[?1000h", "\x1b[?1002h", "\x1b[?1006h", "\x1b[2J"};
const std::vector<std::string> kLeaveSequences = {"\x1b[?1049l", "\x1b[?25h",   "\x1b[?7h",
                                                  "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l"};

class TerminalDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* term = std::getenv("TERM");
    if (term != nullptr) savedTerm_ = term;
    setenv("TERM", "xterm-256color", 1);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
  }

  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
    if (savedTerm_) {
      setenv("TERM", savedTerm_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

  // Everything the driver wrote until `needle` shows up (or `timeoutMs` pass); with an empty
  // needle, until the output has been quiet for `timeoutMs`.
  std::string ReadMaster(const std::string& needle = "", int timeoutMs = 2000) {
    std::string out;
    int64_t end = NowMs() + timeoutMs;
    for (;;) {
      if (!needle.empty() && out.find(needle) != std::string::npos) return out;
      int64_t left = end - NowMs();
      if (left <= 0) return out;
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, int(left)) <= 0) return out;
      char buf[4096];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, size_t(n));
      if (needle.empty()) end = NowMs() + timeoutMs;
    }
  }

  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  termios SlaveModes() {
    termios t{};
    EXPECT_EQ(tcgetattr(slave_, &t), 0);
    return t;
  }

  // Runs `body` in a child process with the driver open on the pty; the child reports on
  // `ready` once the driver is open. Returns the child's pid.
  template <typename Body>
  pid_t Child(Body body) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // A process group of its own whose parent (the test) is in another group of the same
      // session: not orphaned, so a stop signal really stops it.
      setpgid(0, 0);
      // A child left behind by a test that failed or timed out must not run on.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      close(ready[0]);
      // Only the test holds the master: closing it must hang the terminal up.
      close(master_);
      rlimit none{0, 0};
      setrlimit(RLIMIT_CORE, &none);
      // Static: the driver must outlive the body for the exit() path.
      static TTerminalDriver* driver = new TTerminalDriver(slave_, slave_);
      driver->SetUtf8(true);
      if (!driver->Open()) _exit(90);
      if (write(ready[1], "r", 1) != 1) _exit(91);
      body(*driver);
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    EXPECT_TRUE(ReadReport(ready[0], &c, 1));
    return pid;
  }

  // Waits up to 30 s: long enough for a child starved by a loaded machine (the sanitizer runs
  // share it with table builds on every core), short enough to report one that hangs.
  int Wait(pid_t pid, int options = 0) {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
      pid_t r = waitpid(pid, &status, options | WNOHANG);
      if (r == pid) return status;
      usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << "child did not finish";
    return status;
  }

  int master_ = -1;
  int slave_ = -1;
  termios original_{};
  std::optional<std::string> savedTerm_;
};

TEST_F(TerminalDriver, CanOpenNeedsTerminalsAndAUsableTerm) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    const char* Term;  // nullptr: unset
    int In;
    int Out;
    bool Ok;
  };
  const std::vector<Case> cases = {
      {"xterm-256color", slave_, slave_, true}, {"linux", slave_, slave_, true},
      {nullptr, slave_, slave_, false},         {"", slave_, slave_, false},
      {"dumb", slave_, slave_, false},          {"xterm", pipeFds[0], slave_, false},
      {"xterm", slave_, pipeFds[1], false},
  };
  for (const Case& c : cases) {
    if (c.Term) {
      setenv("TERM", c.Term, 1);
    } else {
      unsetenv("TERM");
    }
    std::string why;
    EXPECT_EQ(TTerminalDriver::CanOpen(c.In, c.Out, &why), c.Ok) << (c.Term ? c.Term : "unset");
    EXPECT_EQ(why.empty(), c.Ok) << why;
    // A driver that cannot open leaves the terminal alone.
    if (!c.Ok) {
      TTerminalDriver d(c.In, c.Out);
      EXPECT_FALSE(d.Open(&why));
      EXPECT_FALSE(d.IsOpen());
    }
  }
  EXPECT_EQ(ReadMaster("", 50), "");
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST_F(TerminalDriver, OpenTakesOverAndCloseRestoresExactly) {
  {
    TTerminalDriver d(slave_, slave_);
    ASSERT_TRUE(d.Open());
    std::string opened = ReadMaster("\x1b[2J");
    for (const std::string& s : kEnterSequences) {
      EXPECT_NE(opened.find(s), std::string::npos) << "missing " << s.substr(1);
    }
    termios raw = SlaveModes();
    EXPECT_FALSE(raw.c_lflag & ICANON);
    EXPECT_FALSE(raw.c_lflag & ECHO);
    EXPECT_TRUE(raw.c_lflag & ISIG);
    EXPECT_FALSE(raw.c_iflag & IXON);
    EXPECT_FALSE(raw.c_iflag & ICRNL);
    EXPECT_FALSE(raw.c_oflag & OPOST);
    EXPECT_EQ(raw.c_cc[VMIN], 1);

    // Only one driver owns a terminal at a time.
    TTerminalDriver second(slave_, slave_);
    std::string why;
    EXPECT_FALSE(second.Open(&why));
    EXPECT_FALSE(why.empty());

    d.Close();
    std::string closed = ReadMaster("\x1b[?1049l");
    for (const std::string& s : kLeaveSequences) {
      EXPECT_NE(closed.find(s), std::string::npos) << "missing " << s.substr(1);
    }
    // Nothing but the sequences: no stray byte after them.
    EXPECT_EQ(ReadMaster("", 50), "");
    EXPECT_EQ(closed.find('\0'), std::string::npos);
    EXPECT_EQ(opened.find('\0'), std::string::npos);
    EXPECT_TRUE(SameModes(SlaveModes(), original_));
    EXPECT_FALSE(d.IsOpen());
    // Closing again changes nothing.
    d.Close();
  }
  // Neither the second Close nor the destructor writes anything more.
  EXPECT_EQ(ReadMaster("", 50), "");
  // And a terminal given back can be taken over again.
  TTerminalDriver again(slave_, slave_);
  EXPECT_TRUE(again.Open());
}

TEST_F(TerminalDriver, TypedKeysArriveAsEvents) {
  TTerminalDriver d(slave_, slave_);
  d.SetUtf8(true);
  ASSERT_TRUE(d.Open());
  ReadMaster("\x1b[2J");
  // Ctrl+S and Ctrl+Q reach the program only with flow control off; CR stays CR.
  Type("a\x1b[A\x13\x11\r\xc3\xab\x1b[<0;3;2M");
  const std::vector<TEvent> expected = {
      TEvent::Key('a'),
      TEvent::Key(kbUp),
      TEvent::Key(0x13),
      TEvent::Key(0x11),
      TEvent::Key(kbEnter),
      TEvent::Key(0x00EB),
      TEvent::MouseAt(evMouseDown, {2, 1}, mbLeftButton),
  };
  for (const TEvent& want : expected) {
    TEvent e;
    ASSERT_TRUE(d.GetEvent(e, 2000));
    EXPECT_EQ(e.What, want.What);
    if (want.What == evKeyDown) {
      EXPECT_EQ(e.KeyCode, want.KeyCode);
    } else {
      EXPECT_EQ(e.Mouse.Where, want.Mouse.Where);
      EXPECT_EQ(e.Mouse.Buttons, want.Mouse.Buttons);
    }
  }
  TEvent e;
  EXPECT_FALSE(d.GetEvent(e, 0));
}

TEST_F(TerminalDriver, LoneEscArrivesAfterTheTimeout) {
  TTerminalDriver d(slave_, slave_);
  ASSERT_TRUE(d.Open());
  int64_t start = NowMs();
  Type("\x1b");
  TEvent e;
  ASSERT_TRUE(d.GetEvent(e, 2000));
  int64_t elapsed = NowMs() - start;
  EXPECT_EQ(e.What, evKeyDown);
  EXPECT_EQ(e.KeyCode, kbEsc);
  EXPECT_GE(elapsed, TInputDecoder::kEscTimeoutMs);
  EXPECT_LT(elapsed, 1000);
  // An escape sequence typed in one go is one key, with no wait.
  Type("\x1b[B");
  ASSERT_TRUE(d.GetEvent(e, 2000));
  EXPECT_EQ(e.KeyCode, kbDown);
}

TEST_F(TerminalDriver, WaitingForInputTimesOutWithoutSpinning) {
  TTerminalDriver d(slave_, slave_);
  ASSERT_TRUE(d.Open());
  TEvent e;
  int64_t start = NowMs();
  EXPECT_FALSE(d.GetEvent(e, 0));
  EXPECT_LT(NowMs() - start, 50);

  // A pending escape in the middle of the wait must not make it end early or spin either.
  Type("\x1b[");
  int64_t cpuStart = CpuMs();
  start = NowMs();
  EXPECT_FALSE(d.GetEvent(e, 300));
  int64_t elapsed = NowMs() - start;
  int64_t cpu = CpuMs() - cpuStart;
  EXPECT_GE(elapsed, 300);
  EXPECT_LT(elapsed, 800);
  EXPECT_LT(cpu, 50) << "CPU time spent waiting";
}

TEST_F(TerminalDriver, ResizeIsReportedWithTheNewSize) {
  TTerminalDriver d(slave_, slave_);
  ASSERT_TRUE(d.Open());
  EXPECT_EQ(d.GetSize(), (TPoint{80, 25}));
  struct Case {
    unsigned short Cols, Rows;
    TPoint Size;
  };
  const std::vector<Case> cases = {
      {100, 40, {100, 40}},       {1, 1, {1, 1}},
      {2000, 1500, {1000, 1000}}, {0, 0, TTerminalDriver::kFallbackSize},
      {132, 50, {132, 50}},
  };
  TScreenBuffer screen(3, 1);
  for (const Case& c : cases) {
    d.Present(screen);
    ReadMaster("", 30);
    winsize ws{};
    ws.ws_col = c.Cols;
    ws.ws_row = c.Rows;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &ws), 0);
    // The pty is not this process's controlling terminal, so the signal is sent by hand.
    raise(SIGWINCH);
    TEvent e;
    ASSERT_TRUE(d.GetEvent(e, 2000));
    EXPECT_EQ(e.What, evResize);
    EXPECT_EQ(d.GetSize(), c.Size) << c.Cols << "x" << c.Rows;
    // What the terminal showed may be gone: the next frame is drawn in full.
    d.Present(screen);
    EXPECT_NE(ReadMaster("\x1b[2J", 1000).find("\x1b[2J"), std::string::npos);
  }
}

TEST_F(TerminalDriver, KeysAlreadyReadComeBeforeAResize) {
  TTerminalDriver d(slave_, slave_);
  ASSERT_TRUE(d.Open());
  Type("ab");
  TEvent e;
  ASSERT_TRUE(d.GetEvent(e, 2000));
  EXPECT_EQ(e.KeyCode, 'a');
  raise(SIGWINCH);
  ASSERT_TRUE(d.GetEvent(e, 2000));
  EXPECT_EQ(e.What, evKeyDown);
  EXPECT_EQ(e.KeyCode, 'b');
  ASSERT_TRUE(d.GetEvent(e, 2000));
  EXPECT_EQ(e.What, evResize);
}

TEST_F(TerminalDriver, PresentWritesOnlyWhatChanged) {
  TTerminalDriver d(slave_, slave_);
  d.SetUtf8(true);
  ASSERT_TRUE(d.Open());
  ReadMaster("\x1b[2J");
  TScreenBuffer screen(5, 2);
  screen.At(1, 1) = {0x2550, 0x1F};
  TTerminalOutput reference;
  d.Present(screen);
  EXPECT_EQ(ReadMaster(TTerminalOutput::kSyncEnd), reference.Render(screen));
  d.Present(screen);
  EXPECT_EQ(ReadMaster("", 50), "");
  screen.At(4, 0).Ch = U'x';
  d.Present(screen);
  EXPECT_EQ(ReadMaster(TTerminalOutput::kSyncEnd), reference.Render(screen));
  d.Invalidate();
  reference.Invalidate();
  d.Present(screen);
  EXPECT_EQ(ReadMaster(TTerminalOutput::kSyncEnd), reference.Render(screen));
  // ASCII mode for terminals outside a UTF-8 locale.
  d.SetUtf8(false);
  d.Present(screen);
  std::string ascii = ReadMaster(TTerminalOutput::kSyncEnd);
  EXPECT_NE(ascii.find('='), std::string::npos);
  for (unsigned char c : ascii) EXPECT_LT(c, 0x80);
}

TEST_F(TerminalDriver, LocaleDecidesTheCharacterMode) {
  struct Case {
    const char* LcAll;
    const char* Lang;
    bool Utf8;
  };
  // Names of locales that need not be installed: the names alone decide.
  const std::vector<Case> cases = {
      {"", "C", false},
      {"", "POSIX", false},
      {"", "nl_NL.UTF-8", true},
      {"", "xx_YY.utf8", true},
      {"xx_YY.UTF-8", "C", true},
      {"C", "xx_YY.UTF-8", false},
      {"", "xx_YY.ISO-8859-1", false},
  };
  const char* previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::string before = previousLocale ? previousLocale : "";
  for (const Case& c : cases) {
    setenv("LC_ALL", c.LcAll, 1);
    unsetenv("LC_CTYPE");
    setenv("LANG", c.Lang, 1);
    EXPECT_EQ(TTerminalDriver::LocaleIsUtf8(), c.Utf8) << c.LcAll << " / " << c.Lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LANG");
  const char* after = std::setlocale(LC_CTYPE, nullptr);
  EXPECT_EQ(before, after ? after : "");
}

TEST_F(TerminalDriver, TimeAndSeed) {
  TTerminalDriver d(slave_, slave_);
  TTimeOfDay t = d.GetTime();
  EXPECT_TRUE(t.Hour >= 0 && t.Hour < 24 && t.Minute >= 0 && t.Minute < 60 && t.Second >= 0 &&
              t.Second <= 60 && t.Hundredths >= 0 && t.Hundredths < 100);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  int got = t.Hour * 3600 + t.Minute * 60 + t.Second;
  int want = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  EXPECT_LE(std::abs(got - want) % (24 * 3600), 2);
  // Never stopped: the monotonic clock is CLOCK_MONOTONIC.
  int64_t mono = d.GetMonotonicMs();
  EXPECT_LE(std::abs(mono - NowMs()), 5);
  EXPECT_LE(mono, d.GetMonotonicMs());
  // Seeds taken a little apart differ.
  uint32_t a = d.GetRandomSeed();
  usleep(1000);
  EXPECT_NE(a, d.GetRandomSeed());
}

// Signals that end the program: the terminal is given back, then the process dies of the
// signal itself.
TEST_F(TerminalDriver, FatalSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    pid_t pid = Child([](TTerminalDriver& d) {
      TEvent e;
      for (;;) d.GetEvent(e, -1);
    });
    ReadMaster("\x1b[2J");
    kill(pid, sig);
    int status = Wait(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << strsignal(sig) << ": status " << status;
    std::string out = ReadMaster("\x1b[?1049l");
    for (const std::string& s : kLeaveSequences) {
      EXPECT_NE(out.find(s), std::string::npos) << strsignal(sig) << " missing " << s.substr(1);
    }
    EXPECT_TRUE(SameModes(SlaveModes(), original_)) << strsignal(sig);
  }
}

// A signal the program was started with ignored (as by nohup) stays ignored.
TEST_F(TerminalDriver, IgnoredSignalsStayIgnored) {
  pid_t pid = fork();
  if (pid == 0) {
    close(master_);
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    TTerminalDriver d(slave_, slave_);
    if (!d.Open()) _exit(90);
    raise(SIGHUP);
    raise(SIGINT);
    d.Close();
    _exit(0);
  }
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
}

TEST_F(TerminalDriver, AbortRestoresTheTerminal) {
  pid_t pid = Child([](TTerminalDriver&) { abort(); });
  int status = Wait(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
  EXPECT_NE(ReadMaster("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
}

TEST_F(TerminalDriver, ExitWithoutCloseRestoresTheTerminal) {
  pid_t pid = Child([](TTerminalDriver&) { exit(7); });
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
  EXPECT_NE(ReadMaster("\x1b[?1049l").find("\x1b[?1049l"), std::string::npos);
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
}

TEST_F(TerminalDriver, HangUpEndsTheProgramAsSighupDoes) {
  pid_t pid = Child([](TTerminalDriver& d) {
    TEvent e;
    for (;;) d.GetEvent(e, -1);
  });
  ReadMaster("\x1b[2J");
  close(master_);
  master_ = -1;
  int status = Wait(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

// Ctrl+Z: the terminal is given back and the process stops; once continued, the terminal is
// taken over again and the program is told to repaint.
TEST_F(TerminalDriver, SuspendAndContinue) {
  pid_t pid = Child([](TTerminalDriver& d) {
    TScreenBuffer screen(4, 2);
    screen.At(0, 0).Ch = U'A';
    d.Present(screen);
    TEvent e;
    if (!d.GetEvent(e, 10000) || e.What != evResize) _exit(2);
    // The next frame is drawn in full even though it did not change.
    d.Present(screen);
    // Stay open until told to quit, then leave by exit() with the driver still open.
    if (!d.GetEvent(e, 10000) || e.KeyCode != 'q') _exit(3);
    exit(0);
  });
  ReadMaster(TTerminalOutput::kSyncEnd);
  kill(pid, SIGTSTP);
  int status = Wait(pid, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  EXPECT_NE(ReadMaster("\x1b[?1049l").find("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(SameModes(SlaveModes(), original_));

  kill(pid, SIGCONT);
  std::string back = ReadMaster(TTerminalOutput::kSyncEnd);
  for (const std::string& s : kEnterSequences) {
    EXPECT_NE(back.find(s), std::string::npos) << "missing " << s.substr(1);
  }
  EXPECT_NE(back.find("A"), std::string::npos) << "no full repaint";
  EXPECT_FALSE(SlaveModes().c_lflag & ICANON);
  Type("q");
  status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
}

// A frame bigger than any terminal buffer: every cell differs from its neighbours in colour.
TScreenBuffer HugeFrame(char32_t ch) {
  TScreenBuffer screen(300, 120);
  for (size_t i = 0; i < screen.Cells.size(); ++i) {
    screen.Cells[i] = {ch, static_cast<uint8_t>(i % 2 ? 0x1E : 0x4F)};
  }
  return screen;
}

// A terminal that reads nothing (its master is never read) while the program writes a frame
// into a blocking descriptor: every signal that ends the program still ends it within about a
// second, gives the terminal modes back, and leaves the descriptor blocking as it was.
TEST_F(TerminalDriver, SignalWhileTheOutputIsStuckEndsTheProgram) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    ASSERT_EQ(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0);
    pid_t pid = Child([](TTerminalDriver& d) {
      TScreenBuffer frames[2] = {HugeFrame(U'a'), HugeFrame(U'b')};
      for (int i = 0;; ++i) d.Present(frames[i % 2]);
    });
    // Long enough for the terminal's buffers to fill up.
    usleep(300'000);
    int64_t start = NowMs();
    kill(pid, sig);
    int status = Wait(pid);
    int64_t took = NowMs() - start;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << strsignal(sig) << ": status " << status;
    EXPECT_LT(took, 2000) << strsignal(sig);
    EXPECT_TRUE(SameModes(SlaveModes(), original_)) << strsignal(sig);
    EXPECT_EQ(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0) << strsignal(sig);
    tcflush(slave_, TCIOFLUSH);
  }
}

// A signal that arrives while the terminal is being given back (here at exit, with the output
// stopped so that the restore takes its full second) waits until the restore is done: the
// terminal gets its modes back and the signal then ends the program.
TEST_F(TerminalDriver, ASignalDuringTheRestoreWaitsForIt) {
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = Child([w = done[1]](TTerminalDriver& d) {
    usleep(100'000);
    d.Present(HugeFrame(U'x'));
    if (write(w, "p", 1) != 1) _exit(4);
    exit(0);
  });
  close(done[1]);
  // As Ctrl+S would: the terminal takes nothing, not even the restoring sequences.
  ASSERT_EQ(tcflow(slave_, TCOOFF), 0);
  char report = 0;
  ASSERT_TRUE(ReadReport(done[0], &report, 1));
  usleep(300'000);
  kill(pid, SIGTERM);
  int status = Wait(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(SameModes(SlaveModes(), original_));
  tcflow(slave_, TCOON);
  tcflush(slave_, TCIOFLUSH);
}

// A frame the terminal stops taking costs that frame (Present returns), and the next frame
// repaints everything once the terminal reads again, even when it shows the same.
TEST_F(TerminalDriver, FrameCutShortIsRepaintedInFull) {
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = Child([w = done[1], fd = slave_](TTerminalDriver& d) {
    TScreenBuffer frame = HugeFrame(U'x');
    int64_t start = NowMs();
    d.Present(frame);
    int64_t took = NowMs() - start;
    bool blocking = (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
    char report = !blocking ? 'b' : took >= 900 && took < 3000 ? 'c' : 'n';
    if (write(w, &report, 1) != 1) _exit(4);
    TEvent e;
    if (!d.GetEvent(e, 10000) || e.KeyCode != 'g') _exit(2);
    d.Present(frame);
    if (!d.GetEvent(e, 10000) || e.KeyCode != 'q') _exit(3);
    _exit(0);
  });
  close(done[1]);
  // The master is not read until the child reports that the frame was given up.
  char report = 0;
  ASSERT_TRUE(ReadReport(done[0], &report, 1));
  EXPECT_NE(report, 'b') << "the descriptor was left non-blocking";
  EXPECT_EQ(report, 'c') << "the stuck frame did not end after about a second";
  ReadMaster("", 300);
  Type("g");
  std::string repaint = ReadMaster(TTerminalOutput::kSyncEnd, 5000);
  EXPECT_EQ(repaint.substr(0, 1), "\x18");
  EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(std::count(repaint.begin(), repaint.end(), 'x'), 300 * 120);
  Type("q");
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// As the first process of its terminal (tmux new-session, ssh -t) the game has no shell that
// could continue it, and the kernel discards the stop: Ctrl+Z then leaves the terminal exactly
// as it is, raw, without a moment in cooked mode.
TEST_F(TerminalDriver, CtrlZWithoutAShellChangesNothing) {
  pid_t pid = fork();
  if (pid == 0) {
    close(master_);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) != 0) _exit(80);
    TTerminalDriver d(slave_, slave_);
    if (!d.Open()) _exit(90);
    TScreenBuffer screen(4, 2);
    screen.At(0, 0).Ch = U'A';
    d.Present(screen);
    TEvent e;
    // Neither the stop nor a repaint: the next event is the key typed after Ctrl+Z.
    if (!d.GetEvent(e, 10000)) _exit(2);
    if (e.What != evKeyDown || e.KeyCode != 'q') _exit(3);
    d.Close();
    _exit(0);
  }
  ReadMaster(TTerminalOutput::kSyncEnd);
  Type("\x1a");
  std::string after = ReadMaster("", 500);
  EXPECT_EQ(after, "");
  EXPECT_FALSE(SlaveModes().c_lflag & ICANON);
  Type("q");
  int status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Ctrl+Z while a frame is stuck, then fg with the terminal still reading nothing: the frame is
// given up all the same, although giving the terminal back made the descriptor blocking again.
TEST_F(TerminalDriver, StuckFrameStillEndsAfterCtrlZAndFg) {
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  pid_t pid = Child([w = done[1]](TTerminalDriver& d) {
    d.Present(HugeFrame(U'x'));
    if (write(w, "p", 1) != 1) _exit(4);
    _exit(0);
  });
  close(done[1]);
  usleep(200'000);
  kill(pid, SIGTSTP);
  int status = Wait(pid, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  kill(pid, SIGCONT);
  char report = 0;
  EXPECT_TRUE(ReadReport(done[0], &report, 1)) << "the frame blocks for good";
  ReadMaster("", 300);
  status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Output suspended when the driver takes the terminal over (by Ctrl+S in a moment of cooked
// mode, or by another program) is resumed: no key could resume it in raw mode.
TEST_F(TerminalDriver, SuspendedOutputIsResumed) {
  ASSERT_EQ(tcflow(slave_, TCOOFF), 0);
  TTerminalDriver d(slave_, slave_);
  ASSERT_TRUE(d.Open());
  std::string opened = ReadMaster("\x1b[2J", 2000);
  EXPECT_NE(opened.find("\x1b[?1049h"), std::string::npos);
  TScreenBuffer screen(3, 1);
  screen.At(0, 0).Ch = U'Q';
  d.Present(screen);
  EXPECT_NE(ReadMaster(TTerminalOutput::kSyncEnd).find('Q'), std::string::npos);
}

TEST(JobPlace, WhenAStopWouldBeDiscarded) {
  struct Case {
    const char* Name;
    TJobPlace Place;  // pid, session, group, parent's session, parent's group
    bool Discarded;
  };
  const Case cases[] = {
      {"session leader", {100, 100, 100, 1, 1}, true},
      {"job of an interactive shell", {200, 100, 200, 100, 100}, false},
      {"pipeline member of a shell job", {201, 100, 200, 100, 100}, false},
      {"started by a script the terminal runs", {300, 100, 100, 100, 100}, true},
      {"parent ended, handed to init", {400, 100, 400, 0, 0}, true},
      {"parent's session unknown", {400, 100, 400, -1, -1}, true},
      {"child of another member of its group", {501, 100, 500, 100, 500}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TTerminalDriver::StopWouldBeDiscarded(c.Place), c.Discarded) << c.Name;
  }
}

TEST(StoppableClock, LeavesOutTheTimeStopped) {
  TStoppableClock clock;
  EXPECT_EQ(clock.Now(5000), 5000);
  clock.Stopping(6000);
  // While the stop is under way the clock stands.
  EXPECT_EQ(clock.Now(6000), 6000);
  EXPECT_EQ(clock.Now(9000), 6000);
  clock.Continued(11000);
  EXPECT_EQ(clock.Now(11000), 6000);
  EXPECT_EQ(clock.Now(11250), 6250);
  // A second stop adds to the first.
  clock.Stopping(12000);
  clock.Continued(12500);
  EXPECT_EQ(clock.Now(13000), 7500);
  // A continue without a stop before it, or from before the stop, changes nothing.
  clock.Continued(20000);
  EXPECT_EQ(clock.Now(20000), 14500);
  clock.Stopping(21000);
  clock.Continued(20500);
  EXPECT_EQ(clock.Now(22000), 16500);
}

// Ctrl+Z and fg: the monotonic clock leaves out the time the program was stopped and runs on
// afterwards.
TEST_F(TerminalDriver, MonotonicClockStandsWhileStopped) {
  int result[2];
  ASSERT_EQ(pipe(result), 0);
  pid_t pid = Child([w = result[1]](TTerminalDriver& d) {
    int64_t before = d.GetMonotonicMs();
    TEvent e;
    if (!d.GetEvent(e, 20000) || e.What != evResize) _exit(2);
    int64_t continued = d.GetMonotonicMs();
    usleep(300'000);
    int64_t times[2] = {continued - before, d.GetMonotonicMs() - continued};
    if (write(w, times, sizeof times) != sizeof times) _exit(4);
    _exit(0);
  });
  close(result[1]);
  int64_t start = NowMs();
  kill(pid, SIGTSTP);
  int status = Wait(pid, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  usleep(1'500'000);
  kill(pid, SIGCONT);
  int64_t times[2] = {-1, -1};
  ASSERT_TRUE(ReadReport(result[0], times, sizeof times));
  EXPECT_GE(NowMs() - start, 1500);
  EXPECT_LT(times[0], 700) << "the stop counted";
  EXPECT_GE(times[1], 290) << "the clock stands after fg";
  EXPECT_LT(times[1], 1000);
  status = Wait(pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

namespace {

// The terminal's side on a thread of the test: reads up to `chunk` bytes every `everyMs` while
// `readForMs` have not passed, then nothing; after `drainAfterMs` it reads everything, so that
// a write that never gives up still ends the test.
class TTrickle {
 public:
  TTrickle(int master, size_t chunk, int everyMs, int readForMs, int drainAfterMs)
      : Thread([=, this] {
          const int64_t start = NowMs();
          std::vector<char> buf(chunk);
          while (!Stop) {
            const int64_t t = NowMs() - start;
            const bool reads = t < readForMs || t >= drainAfterMs;
            pollfd p = {master, POLLIN, 0};
            if (reads && poll(&p, 1, 10) == 1 && read(master, buf.data(), chunk) < 0) return;
            usleep(reads && t < readForMs ? everyMs * 1000 : 10'000);
          }
        }) {}
  ~TTrickle() {
    Stop = true;
    Thread.join();
  }

 private:
  std::atomic<bool> Stop{false};
  std::thread Thread;
};

// The bounded write's two deadlines: one for a stall, counted from the last progress, and one
// for the whole write, which a terminal that keeps reading slowly cannot stretch.
TEST_F(TerminalDriver, WritesGiveUpOnAStallAndAtTheirDeadline) {
  struct TCase {
    const char* What;
    size_t Chunk;
    int EveryMs, ReadForMs;
    int StallMs, TotalMs;
    bool Written;
    int64_t MinMs, MaxMs;
  } cases[] = {
      // 4 KiB every 100 ms for a second, then nothing: given up 300 ms after the last read.
      {"stall", 4096, 100, 1000, 300, -1, false, 1000, 2500},
      // 4 KiB every 100 ms all along: never a stall, but the whole write has a second.
      {"trickle", 4096, 100, 60'000, 300, 1000, false, 900, 2000},
      // A terminal that takes everything at once.
      {"reads", 1 << 20, 0, 60'000, 300, 5000, true, 0, 2000},
  };
  const std::string data(1 << 20, 'x');
  for (const TCase& c : cases) {
    int64_t took;
    bool written;
    {
      TTrickle terminal(master_, c.Chunk, c.EveryMs, c.ReadForMs, 6000);
      const int64_t start = NowMs();
      written = WriteBounded(slave_, data.data(), data.size(), c.StallMs, c.TotalMs);
      took = NowMs() - start;
    }
    EXPECT_EQ(written, c.Written) << c.What;
    EXPECT_GE(took, c.MinMs) << c.What;
    EXPECT_LT(took, c.MaxMs) << c.What;
    // The descriptor blocks again, as before.
    EXPECT_EQ(fcntl(slave_, F_GETFL) & O_NONBLOCK, 0) << c.What;
    tcflush(slave_, TCIOFLUSH);
  }
}

}  // namespace
