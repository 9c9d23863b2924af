// The real game on a pseudo-terminal, killed by signals while the solver builds its tables on
// worker threads: whatever arrives, and in whichever order, the terminal gets back exactly the
// modes it had and the screen modes are undone (normal screen, cursor shown, mouse off).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether the output ends with the screen modes undone: after the last switch to the alternate
// screen come the switch back, the cursor shown and mouse reporting off.
std::string ModesLeftOn(const std::string& out) {
  size_t entered = out.rfind("\x1b[?1049h");
  if (entered == std::string::npos) return "the game never took the screen over";
  std::string missing;
  for (const char* off :
       {"\x1b[?1049l", "\x1b[?25h", "\x1b[?1000l", "\x1b[?1002l", "\x1b[?1006l"}) {
    size_t at = out.rfind(off);
    if (at == std::string::npos || at < entered) missing += std::string(" ") + (off + 1);
  }
  return missing.empty() ? "" : "still on:" + missing;
}

// ThreadSanitizer starts a thread of its own with the first thread the game starts, and keeps it.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerThreads = 1;
#else
constexpr int kSanitizerThreads = 0;
#endif

int Threads(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

// One game on a pty of its own, with a cache folder of its own (empty: tables are built).
class TGame {
 public:
  explicit TGame(rlim_t fileLimit = RLIM_INFINITY) {
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    if (openpty(&Master, &Slave, nullptr, nullptr, &ws) != 0) return;
    tcgetattr(Slave, &Before);
    fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
    Pid = fork();
    if (Pid == 0) {
      // A process group of its own below the test, in the test's session: a stop really
      // stops it, as under a shell.
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      dup2(Slave, 0);
      dup2(Slave, 1);
      // What a sanitizer finds in the game goes to a file the test reads.
      int err = open((Home / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err >= 0) dup2(err, 2);
      close(Master);
      close(Slave);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      setenv("XDG_CACHE_HOME", (Home / "cache").c_str(), 1);
      setenv("XDG_DATA_HOME", (Home / "data").c_str(), 1);
      setenv("XDG_STATE_HOME", (Home / "state").c_str(), 1);
      // The game ends on purpose while a cancelled build's threads still run: not a leak.
      const char* tsan = std::getenv("TSAN_OPTIONS");
      setenv("TSAN_OPTIONS", (std::string(tsan ? tsan : "") + " report_thread_leaks=0").c_str(), 1);
      rlimit none{0, 0}, files{fileLimit, fileLimit};
      setrlimit(RLIMIT_CORE, &none);
      setrlimit(RLIMIT_FSIZE, &files);
      sigset_t empty;
      sigemptyset(&empty);
      sigprocmask(SIG_SETMASK, &empty, nullptr);
      execl(GETORDE_BINARY, GETORDE_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~TGame() {
    if (Pid > 0) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
    if (Master >= 0) close(Master);
    if (Slave >= 0) close(Slave);
  }

  // Reads what the game wrote; false once it has closed the terminal.
  bool Read(int timeoutMs) {
    pollfd p = {Master, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return true;
    char buf[8192];
    ssize_t n = read(Master, buf, sizeof buf);
    if (n > 0) Out.append(buf, static_cast<size_t>(n));
    return n > 0 || (n < 0 && errno == EAGAIN);
  }
  // Reads until `needle` has come after `from`, for at most `maxMs`.
  bool ReadUntil(const std::string& needle, size_t from, int maxMs) {
    for (int64_t end = NowMs() + maxMs; NowMs() < end;) {
      if (Out.find(needle, from) != std::string::npos) return true;
      Read(10);
    }
    return Out.find(needle, from) != std::string::npos;
  }
  bool Send(const std::string& keys) {
    return write(Master, keys.data(), keys.size()) == ssize_t(keys.size());
  }
  // Sends keys and reads until a frame has ended after them.
  bool Keys(const std::string& keys) {
    size_t from = Out.size();
    return Send(keys) && ReadUntil("\x1b[?2026l", from, 5000);
  }
  // Started, switched to `n` x `n` through the settings dialog.
  bool StartOfSize(int n) {
    if (Pid <= 0 || !ReadUntil("\x1b[?2026l", 0, 5000)) return false;
    return Keys("\x1bs") && Keys("i") && Keys(std::to_string(n)) && Keys("\r");
  }
  // Asks for a Tip and waits until the search runs on its threads.
  bool TipBuilding() {
    size_t from = Out.size();
    // A sanitizer may run threads of its own.
    Idle = Threads(Pid);
    if (!Keys("\x1bt") || !ReadUntil("Denkt", from, 5000)) return false;
    for (int64_t end = NowMs() + 5000; NowMs() < end; Read(5))
      if (Threads(Pid) > Idle) return true;
    return false;
  }
  // Reads until the game has ended or stopped; its wait status (-1 when it does neither).
  int Wait(int options, int maxMs) {
    for (int64_t end = NowMs() + maxMs; NowMs() < end;) {
      int status = 0;
      if (waitpid(Pid, &status, options | WNOHANG) == Pid) {
        if (!WIFSTOPPED(status)) Pid = -1;
        while (Read(0) && Out.size() != Seen) Seen = Out.size();
        return status;
      }
      Read(5);
    }
    return -1;
  }
  // What the game wrote on its standard error.
  std::string Errors() {
    std::ifstream f(Home / "stderr");
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // What is wrong with the terminal now; empty when it is as before.
  std::string Damage() {
    termios now{};
    tcgetattr(Slave, &now);
    std::string why = ModesLeftOn(Out);
    if (!SameModes(now, Before)) why += " termios not restored";
    return why;
  }

  TempDir Home;
  pid_t Pid = -1;
  int Master = -1, Slave = -1;
  termios Before{};
  std::string Out;
  size_t Seen = 0;
  int Idle = 1;  // the threads before a search
};

constexpr int kRuns = 10;

struct TPair {
  int First, Second;
};

// Two terminating signals back to back while a 5x5 Tip builds its tables: the game dies of one
// of them with the terminal given back.
TEST(GameSignals, TwoSignalsDuringATableBuildRestoreTheTerminal) {
  const TPair pairs[] = {{SIGTERM, SIGHUP}, {SIGINT, SIGTERM}, {SIGHUP, SIGQUIT}};
  for (const TPair& p : pairs) {
    for (int run = 0; run < kRuns; ++run) {
      TGame game;
      ASSERT_TRUE(game.StartOfSize(5) && game.TipBuilding()) << "run " << run;
      usleep(static_cast<useconds_t>(run * 7000));
      kill(game.Pid, p.First);
      kill(game.Pid, p.Second);
      int status = game.Wait(0, 30'000);
      ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(p.First) << " run " << run << ": " << status;
      EXPECT_TRUE(WTERMSIG(status) == p.First || WTERMSIG(status) == p.Second)
          << strsignal(p.First) << " run " << run << ": " << strsignal(WTERMSIG(status));
      EXPECT_EQ(game.Damage(), "")
          << strsignal(p.First) << " then " << strsignal(p.Second) << ", run " << run;
    }
  }
}

// A stop and then an interrupt: the game stops with the terminal given back (unless the
// interrupt came first), and once continued the interrupt ends it, the terminal still restored.
TEST(GameSignals, StopThenInterruptDuringATableBuildRestoresTheTerminal) {
  int stopped = 0;
  for (int run = 0; run < kRuns; ++run) {
    TGame game;
    ASSERT_TRUE(game.StartOfSize(5) && game.TipBuilding()) << "run " << run;
    usleep(static_cast<useconds_t>(run * 7000));
    // Back to back, or the interrupt a moment later, while the stop is being handled.
    kill(game.Pid, SIGTSTP);
    usleep(static_cast<useconds_t>(run % 2 * run * 100));
    kill(game.Pid, SIGINT);
    int status = game.Wait(WUNTRACED, 30'000);
    if (WIFSTOPPED(status)) {
      ++stopped;
      EXPECT_EQ(game.Damage(), "") << "stopped, run " << run;
      kill(game.Pid, SIGCONT);
      status = game.Wait(0, 30'000);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "run " << run << ": " << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT) << "run " << run;
    EXPECT_EQ(game.Damage(), "") << "run " << run;
  }
  std::printf("stopped before the interrupt in %d of %d runs\n", stopped, kRuns);
}

// Afsluiten while the tables are built: the game ends at once with the terminal given back,
// without waiting for the cancelled build, and with nothing reported on its standard error.
TEST(GameSignals, QuittingDuringATableBuildEndsTheGame) {
  TGame game;
  ASSERT_TRUE(game.StartOfSize(5) && game.TipBuilding());
  ASSERT_TRUE(game.Send("\x1bx"));
  int status = game.Wait(0, 30'000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(game.Damage(), "");
  EXPECT_EQ(game.Errors(), "");
}

// Resizes, stops and continues in quick succession while the tables are built, then two
// terminating signals: nothing a sanitizer would report (the test's sanitizer builds build the
// game with it), and the terminal restored.
TEST(GameSignals, AStormOfSignalsDuringATableBuild) {
  TGame game;
  ASSERT_TRUE(game.StartOfSize(5) && game.TipBuilding());
  for (int i = 1; i <= 200; ++i) {
    kill(game.Pid, SIGWINCH);
    if (i % 50 == 0) {
      kill(game.Pid, SIGTSTP);
      ASSERT_TRUE(WIFSTOPPED(game.Wait(WUNTRACED, 30'000))) << "stop " << i;
      EXPECT_EQ(game.Damage(), "") << "stopped at " << i;
      kill(game.Pid, SIGCONT);
    }
    game.Read(2);
  }
  kill(game.Pid, SIGTERM);
  kill(game.Pid, SIGHUP);
  int status = game.Wait(0, 30'000);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(game.Damage(), "");
  EXPECT_EQ(game.Errors(), "");
}

// Under a file-size limit smaller than a table the table cannot be kept: the write fails, the
// game plays on and leaves nothing behind in its cache.
TEST(GameSignals, AFileSizeLimitCostsTheCacheNotTheGame) {
  TGame game(100 * 1024);
  ASSERT_TRUE(game.ReadUntil("\x1b[?2026l", 0, 5000));
  ASSERT_TRUE(game.TipBuilding());
  // The search ends (the answer is shown) while the game lives on.
  const int idle = game.Idle + kSanitizerThreads;
  for (int64_t end = NowMs() + 60'000; NowMs() < end && Threads(game.Pid) > idle;) game.Read(10);
  ASSERT_EQ(Threads(game.Pid), idle) << "the search did not end";
  ASSERT_TRUE(game.Send("\x1bx"));
  int status = game.Wait(0, 10'000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
  EXPECT_EQ(game.Damage(), "");
  EXPECT_EQ(game.Errors(), "");
  std::vector<std::string> left;
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(game.Home / "cache/getorde", ignored))
    left.push_back(e.path().filename().string());
  for (const std::string& name : left) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
}

// The command-line solver builds and writes its tables on the main thread: under the limit the
// write fails there too, and the answer still comes.
TEST(GameSignals, TheCommandLineSolverUnderAFileSizeLimit) {
  TempDir home;
  WriteText(home / "in", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 0 15\n");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int in = open((home / "in").c_str(), O_RDONLY);
    int out = open((home / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    rlimit files{100 * 1024, 100 * 1024};
    setrlimit(RLIMIT_FSIZE, &files);
    execl(GETORDE_BINARY, GETORDE_BINARY, "--solve", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::ifstream f(home / "out");
  const std::string out(std::istreambuf_iterator<char>(f), {});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << status << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "") << ": " << out;
  EXPECT_EQ(out, "1 L\n");
  std::error_code ignored;
  for (const auto& e : std::filesystem::directory_iterator(home / "cache/getorde", ignored))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
