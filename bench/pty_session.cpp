/*
 * Runs a program on a pseudo-terminal and keeps a screen model up to date with what it writes.
 * Spawn forks the child and keeps the master side; Send writes keys to it, and ReadSome takes
 * output in: it stamps the chunk's time first and then feeds the screen, whose frame-end callback
 * may read that stamp. Collect, WaitFor and Quit are loops around ReadSome that differ in when
 * they stop. Quit reaps the child and fills in its exit status and usage. UsePrivateStateFolders
 * changes the environment, so it must run before Spawn for the child to inherit it.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

void UsePrivateStateFolders() {
  static std::string dir = [] {
    char pattern[] = "/tmp/getorde-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("getorde bench: mkdtemp");
      std::exit(2);
    }
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    });
    return std::string(pattern);
  }();
  setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
}

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

TPtySession::TPtySession(int width, int height)
    : Screen(width, height), Width(width), Height(height) {}

TPtySession::~TPtySession() {
  if (Pid > 0) {
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
  }
  if (Master >= 0) close(Master);
}

bool TPtySession::Spawn(const std::string& program, std::string* why) {
  winsize ws = {};
  ws.ws_col = static_cast<unsigned short>(Width);
  ws.ws_row = static_cast<unsigned short>(Height);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    *why = std::string("forkpty: ") + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "exec %s: %s\n", program.c_str(), std::strerror(errno));
    // Not exit(): that would run the atexit handlers copied from the parent, among them the
    // removal of the private state folder.
    _exit(127);
  }
  Pid = pid;
  Master = master;
  // Non-blocking, so that Send gets EAGAIN on a full pty and can wait in poll instead of hanging
  // in write.
  fcntl(Master, F_SETFL, fcntl(Master, F_GETFL) | O_NONBLOCK);
  return true;
}

long TPtySession::ReadSome(int timeoutMs) {
  if (Master < 0) return -1;
  pollfd p = {Master, POLLIN, 0};
  int ready = poll(&p, 1, timeoutMs);
  // A signal during the wait counts as a timeout, not as the end of the program.
  if (ready < 0) return errno == EINTR ? 0 : -1;
  if (ready == 0) return 0;
  char buf[65536];
  ssize_t n = read(Master, buf, sizeof buf);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return 0;
    return -1;  // EIO: the slave side is closed
  }
  if (n == 0) return -1;
  ChunkMonotonicNs = MonotonicNs();
  BytesRead += n;
  Screen.Feed(buf, static_cast<size_t>(n));
  return n;
}

long TPtySession::Collect(int quietMs, int maxMs) {
  int64_t start = MonotonicNs();
  int64_t deadline = start + int64_t{maxMs} * 1000000;
  long frames = Screen.FrameEnds;
  long total = 0;
  int64_t last = start;
  for (;;) {
    int64_t now = MonotonicNs();
    if (now >= deadline) break;
    // Before the first frame end, wait as long as allowed; after it, only for the quiet span.
    int64_t until = Screen.FrameEnds > frames
                        ? std::min(deadline, last + int64_t{quietMs} * 1000000)
                        : deadline;
    if (now >= until) break;
    // Rounded up to whole milliseconds: with 0.3 ms left poll waits 1 ms, where rounding down
    // would give 0 and spin until the deadline.
    long n = ReadSome(static_cast<int>((until - now + 999999) / 1000000));
    if (n < 0) return total > 0 ? total : -1;
    if (n > 0) {
      total += n;
      last = MonotonicNs();
    }
  }
  return total;
}

bool TPtySession::WaitFor(const std::function<bool()>& done, int maxMs) {
  int64_t deadline = MonotonicNs() + int64_t{maxMs} * 1000000;
  bool met = false;
  // The caller's callback is set aside during the wait and put back afterwards, because the
  // temporary one refers to locals of this call.
  auto previous = Screen.OnFrameEnd;
  Screen.OnFrameEnd = [&] {
    if (!met && done()) met = true;
  };
  while (!met) {
    int64_t left = deadline - MonotonicNs();
    if (left <= 0) break;
    if (ReadSome(static_cast<int>((left + 999999) / 1000000)) < 0) break;
  }
  Screen.OnFrameEnd = previous;
  return met;
}

void TPtySession::Send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes; `done` marks where the next round goes on.
    ssize_t n = write(Master, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p = {Master, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    done += static_cast<size_t>(n);
  }
}

bool TPtySession::Reap(int timeoutMs) {
  int64_t deadline = MonotonicNs() + int64_t{timeoutMs} * 1000000;
  for (;;) {
    int status = 0;
    pid_t r = wait4(Pid, &status, WNOHANG, &Usage);
    if (r == Pid) {
      ExitStatus = status;
      // Once reaped, the process number may be given to another process; -1 keeps the destructor
      // from signalling it.
      Pid = -1;
      return true;
    }
    if (r < 0 || MonotonicNs() >= deadline) return false;
    usleep(1000);
  }
}

bool TPtySession::Quit(int timeoutMs) {
  if (Pid <= 0) return false;
  Send("\x1bx");
  int64_t deadline = MonotonicNs() + int64_t{timeoutMs} * 1000000;
  // Drain until the program has closed the terminal, so that it never blocks on a full pty.
  while (MonotonicNs() < deadline && ReadSome(20) >= 0) {
  }
  // Reaping gets only what the draining left of the time; at 0 it still checks the child once.
  int64_t left = (deadline - MonotonicNs()) / 1000000;
  if (Reap(static_cast<int>(left > 0 ? left : 0))) return true;
  kill(Pid, SIGKILL);
  int status = 0;
  wait4(Pid, &status, 0, &Usage);
  ExitStatus = status;
  Pid = -1;
  return false;
}

int64_t TPtySession::CpuNs() const {
  if (Pid <= 0) return -1;
  std::string base = "/proc/" + std::to_string(Pid);
  {
    std::ifstream f(base + "/schedstat");
    long long runNs = -1;
    if (f >> runNs && runNs >= 0) return runNs;
  }
  std::ifstream f(base + "/stat");
  std::string line;
  if (!std::getline(f, line)) return -1;
  // Fields after the command name, which is in parentheses and may hold blanks.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  // Skips the parenthesis and the blank after it, so that the first field read is number 3.
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Field 3 is the state; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  // At 100 ticks a second one tick is 10,000,000 ns, so utime 3 and stime 2 give 50 ms.
  return (utime + stime) * (1000000000LL / sysconf(_SC_CLK_TCK));
}
