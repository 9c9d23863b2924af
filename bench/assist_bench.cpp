// The event loop while the computer thinks, on the real binary on a pseudo-terminal:
// - the time from "Nieuw spel" to the next frame while a 5x5 Tip builds its tables (empty
//   cache): the new board must not wait for the cancelled build;
// - the event loop's CPU while a found answer waits behind the pause box.
//
//   cmake --build build --target bench_assist      (or: bench/assist_bench [--runs N] getorde)
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr double kNewGameTargetMs = 50;
constexpr double kIdleCpuTargetPercent = 0.1;
constexpr int kIdleSeconds = 5;

// Points the child's cache at a new empty folder, so that the tables are built anew.
std::string FreshCache() {
  char pattern[] = "/tmp/getorde-bench-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  setenv("XDG_CACHE_HOME", pattern, 1);
  return pattern;
}

int Threads(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return -1;
}

bool Settings5x5(TPtySession& s) {
  s.Send("\x1bs");
  s.Collect(50, 500);
  s.Send("i");
  s.Collect(50, 500);
  s.Send("5");
  s.Collect(50, 500);
  s.Send("\r");
  s.Collect(50, 1000);
  return !s.Screen.Contains("Instelling");
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Each run: a new process with an empty cache, a 5x5 Tip, a wait until the tables are being
// built, then Spel > Nieuw spel, timed from the "n" to the next frame.
bool MeasureNewGame(const std::string& program, int runs) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    std::string cache = FreshCache();
    TPtySession s(kWidth, kHeight);
    std::string why;
    if (!s.Spawn(program, &why)) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return false;
    }
    s.Collect(100, 3000);
    if (!Settings5x5(s)) {
      std::fprintf(stderr, "cannot switch to 5x5\n");
      return false;
    }
    s.Send("\x1bt");
    if (!s.WaitFor([&] { return s.Screen.Contains("Denkt ") && s.Screen.Contains("%"); }, 5000)) {
      std::fprintf(stderr, "run %d: no table build seen\n", run);
      return false;
    }
    // Somewhere in the build.
    s.Collect(20 + 37 * run % 300, 500);
    s.Send("\x1bs");
    s.Collect(30, 500);
    int64_t sent = MonotonicNs();
    int64_t frame = -1;
    s.Screen.OnFrameEnd = [&] {
      if (frame < 0) frame = s.ChunkMonotonicNs;
    };
    s.Send("n");
    while (frame < 0 && MonotonicNs() - sent < 5'000'000'000 && s.ReadSome(100) >= 0) {
    }
    s.Screen.OnFrameEnd = nullptr;
    if (frame < 0) {
      std::fprintf(stderr, "run %d: no frame after Nieuw spel\n", run);
      return false;
    }
    ms.push_back(static_cast<double>(frame - sent) / 1e6);
    s.Quit(5000);
    std::filesystem::remove_all(cache);
  }
  double worst = *std::max_element(ms.begin(), ms.end());
  std::printf(
      "Nieuw spel during a 5x5 build to the next frame (%d runs): median %.1f ms, p90 %.1f "
      "ms, max %.1f ms (target: every one < %.0f ms) %s\n",
      runs, Percentile(ms, 0.5), Percentile(ms, 0.9), worst, kNewGameTargetMs,
      worst < kNewGameTargetMs ? "PASS" : "FAIL");
  return worst < kNewGameTargetMs;
}

// Tip and Pauze in one write on 3x3: the answer comes while the pause box is open and waits
// there. Once the worker has ended, the main thread's CPU is measured while nothing happens.
bool MeasureAnswerBehindBox(const std::string& program) {
  std::string cache = FreshCache();
  TPtySession s(kWidth, kHeight);
  std::string why;
  if (!s.Spawn(program, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return false;
  }
  s.Collect(100, 3000);
  s.Send("\x1bs");
  s.Collect(50, 500);
  s.Send("i");
  s.Collect(50, 500);
  s.Send("3\r");
  s.Collect(50, 1000);
  s.Send("\x1bt\x1bp");
  s.Collect(50, 1000);
  // The search's thread ends with the answer found.
  int64_t until = MonotonicNs() + 10'000'000'000;
  while (Threads(s.Pid) > 1 && MonotonicNs() < until) s.ReadSome(10);
  bool boxOpen = s.Screen.Contains("Pauze") || s.Screen.Contains("pauze");
  s.Collect(50, 300);
  int64_t cpuStart = s.CpuNs();
  int64_t start = MonotonicNs();
  int64_t end = start + int64_t{kIdleSeconds} * 1'000'000'000;
  for (int64_t now = start; now < end; now = MonotonicNs())
    if (s.ReadSome(static_cast<int>((end - now + 999999) / 1000000)) < 0) break;
  int64_t cpuEnd = s.CpuNs();
  double percent =
      100.0 * static_cast<double>(cpuEnd - cpuStart) / static_cast<double>(MonotonicNs() - start);
  s.Send("\x1b");
  s.Quit(5000);
  std::filesystem::remove_all(cache);
  std::printf(
      "Idle CPU over %d s, an answer waiting behind the pause box%s: %.3f %% (%.1f ms "
      "CPU) (target: < %.1f %%) %s\n",
      kIdleSeconds, boxOpen ? "" : " (NO BOX SEEN)", percent, (cpuEnd - cpuStart) / 1e6,
      kIdleCpuTargetPercent, percent < kIdleCpuTargetPercent ? "PASS" : "FAIL");
  return boxOpen && percent < kIdleCpuTargetPercent;
}

}  // namespace

int main(int argc, char** argv) {
  UsePrivateStateFolders();
  int runs = 40;
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      program = argv[i];
  }
  if (program.empty()) {
    std::fprintf(stderr, "usage: assist_bench [--runs N] path/to/getorde\n");
    return 2;
  }
  bool ok = MeasureAnswerBehindBox(program);
  ok = MeasureNewGame(program, runs) && ok;
  return ok ? 0 : 1;
}
