// Threads the program starts: the asynchronous signals blocked from their start, also in the
// threads of a table build begun on a thread that blocks nothing; faults still reach them.
#include "core/worker_thread.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "solver/solver.h"

namespace {

constexpr int kAsynchronous[] = {SIGINT,   SIGTERM, SIGHUP,  SIGQUIT, SIGTSTP, SIGCONT,
                                 SIGWINCH, SIGPIPE, SIGXFSZ, SIGUSR1, SIGALRM, SIGCHLD};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Which of the signals above the calling thread does not block, as text.
std::string Unblocked() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  std::string open;
  for (int sig : kAsynchronous)
    if (!sigismember(&mask, sig)) open += std::string(" ") + sigabbrev_np(sig);
  for (int sig : kFaults)
    if (sigismember(&mask, sig)) open += std::string(" blocked:") + sigabbrev_np(sig);
  return open;
}

TEST(WorkerThread, StartsWithTheAsynchronousSignalsBlockedAndLeavesTheCallerAsItWas) {
  ASSERT_NE(Unblocked(), "");  // the test's thread blocks none of them
  const std::string before = Unblocked();
  std::string joined = "not run";
  StartWorkerThread([&] { joined = Unblocked(); }).join();
  EXPECT_EQ(joined, "");
  std::atomic<bool> done{false};
  std::string detached = "not run";
  StartDetachedWorker([&] {
    detached = Unblocked();
    done = true;
  });
  ASSERT_TRUE(WaitForDetachedWorkers(60'000));
  EXPECT_TRUE(done);
  EXPECT_EQ(detached, "");
  EXPECT_EQ(RunningDetachedWorkers(), 0);
  EXPECT_EQ(Unblocked(), before);
}

// The SigBlk mask of a thread of this process, from /proc; none when it has gone.
std::optional<uint64_t> BlockedMask(const std::string& tid) {
  std::ifstream f("/proc/self/task/" + tid + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("SigBlk:", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 16);
  return std::nullopt;
}

// The table build shares its layers among threads of its own: run on a thread that blocks
// nothing, each of them still blocks the signals from its start.
TEST(WorkerThread, TheTableBuildsThreadsBlockTheSignals) {
  std::atomic<bool> finished{false};
  std::atomic<long> builder{0};
  std::thread build([&] {
    builder = syscall(SYS_gettid);
    TSolver solver;
    EXPECT_TRUE(solver.Prepare(4));
    finished = true;
  });
  while (builder == 0) std::this_thread::yield();
  const std::string self = std::to_string(syscall(SYS_gettid));
  std::set<std::string> seen, open;
  const uint64_t wanted = 1ull << (SIGINT - 1) | 1ull << (SIGTERM - 1) | 1ull << (SIGTSTP - 1);
  while (!finished) {
    if (DIR* d = opendir("/proc/self/task")) {
      while (dirent* e = readdir(d)) {
        std::string tid = e->d_name;
        if (tid[0] == '.' || tid == self || tid == std::to_string(builder.load()) ||
            tid == std::to_string(getpid()))
          continue;
        std::optional<uint64_t> mask = BlockedMask(tid);
        if (!mask) continue;
        seen.insert(tid);
        if ((*mask & wanted) == wanted) continue;
        // A thread on its way out shows an empty mask for a moment: only one that still shows
        // it a little later counts.
        for (int ms : {2, 20}) {
          std::this_thread::sleep_for(std::chrono::milliseconds(ms));
          mask = BlockedMask(tid);
          if (!mask || (*mask & wanted) == wanted) break;
        }
        if (mask && (*mask & wanted) != wanted) open.insert(tid);
      }
      closedir(d);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  build.join();
  EXPECT_FALSE(seen.empty()) << "no helper thread of the build was seen";
  EXPECT_TRUE(open.empty()) << open.size() << " of " << seen.size() << " threads block too little";
}

}  // namespace
