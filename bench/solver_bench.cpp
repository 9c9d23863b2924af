// The solver's benchmark: pattern database build time and size, 100 random 4x4 boards and
// 10 random 5x5 boards (reproducible: a fixed seed), and the game's memory before and after
// the computer is first asked for help. Prints a table; exit status 0 when every target is
// met.
//
//   cmake --build build --target bench_solver
//   ./build/bench/solver_bench [--boards4 N] [--boards5 N] [--heuristics] [PATH-TO-GETORDE]
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pty_session.h"
#include "solver/solver.h"
#include "support/boards.h"

namespace {

using TClock = std::chrono::steady_clock;

double Since(TClock::time_point start) {
  return std::chrono::duration<double>(TClock::now() - start).count();
}

bool AllGood = true;

void Row(const char* metric, const std::string& measured, const char* target, int verdict) {
  if (verdict == 0) AllGood = false;
  std::printf("%-44s  %-34s  %-12s  %s\n", metric, measured.c_str(), target,
              verdict < 0 ? "-"
              : verdict   ? "ok"
                          : "FAIL");
}

template <typename... A>
std::string Format(const char* f, A... a) {
  char buf[200];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

// Random solvable boards, reproducible from the seed.
std::vector<TPuzzle> Boards(int16_t n, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<TPuzzle> boards;
  while (static_cast<int>(boards.size()) < count) boards.push_back(RandomSolvable(n, rng));
  return boards;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty()      ? NAN
         : v.size() % 2 ? v[v.size() / 2]
                        : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long MaxRssKiB() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The time to build the 4x4 tables (no cache), on the cores the process may use; on one core
// when `oneCore`, by confining this thread to the one it runs on.
double Build4(bool oneCore) {
  cpu_set_t saved;
  sched_getaffinity(0, sizeof saved, &saved);
  if (oneCore) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  TSolver solver;
  auto start = TClock::now();
  solver.Prepare(4);
  double seconds = Since(start);
  sched_setaffinity(0, sizeof saved, &saved);
  return seconds;
}

// What solving boards took with one solver, its tables ready.
struct TRun4 {
  int Count = 0, Solved = 0, Optimal = 0;
  double Length = 0, Total = 0, Worst = 0, Median = 0;
  uint64_t Nodes = 0, Generated = 0;
};

TRun4 Solve4(TSolver& solver, const std::vector<TPuzzle>& boards) {
  TRun4 run;
  std::vector<double> times;
  for (const TPuzzle& p : boards) {
    auto start = TClock::now();
    TSolveResult r = solver.Solve(p);
    times.push_back(Since(start));
    run.Nodes += r.Nodes;
    run.Generated += r.Generated;
    run.Optimal += r.Optimal;
    run.Solved += Solves(p, r.Moves);
    run.Length += static_cast<double>(r.Moves.size());
  }
  run.Count = static_cast<int>(boards.size());
  for (double t : times) run.Total += t;
  run.Worst = *std::max_element(times.begin(), times.end());
  run.Median = Median(times);
  return run;
}

std::string Sizes(const TPartition& partition) {
  std::string text;
  for (const std::vector<int>& pattern : partition)
    text += (text.empty() ? "" : "-") + std::to_string(pattern.size());
  return text;
}

std::string Tiles(const TPartition& partition) {
  std::string text;
  for (const std::vector<int>& pattern : partition) {
    text += '{';
    for (size_t i = 0; i < pattern.size(); ++i) text += (i ? "," : "") + std::to_string(pattern[i]);
    text += '}';
  }
  return text;
}

// The nodes generated per board that Korf & Felner (2002) and Felner, Korf & Hanan (2004)
// give for IDA* with additive pattern databases of these sizes and the reflected lookup (the
// larger of the board's bound and its mirror image's), averaged over 1000 random boards; 0
// for sizes they give none for.
double Published(const TPartition& partition) {
  const std::string sizes = Sizes(partition);
  return sizes == "5-5-5" ? 3090405 : sizes == "6-6-3" ? 617555 : sizes == "7-8" ? 36710 : 0;
}

void Measure4(int count) {
  // Three times, as the machine's load makes one build's time vary by a quarter or more: the
  // verdict goes by the median.
  std::vector<double> builds;
  for (int i = 0; i < 3; ++i) builds.push_back(Build4(true));
  const double build = Median(builds);
  Row(Format("4x4 database build, one core (%s tiles)", Sizes(kPartition4).c_str()).c_str(),
      Format("%.2f s (median of 3; fastest %.2f s)", build,
             *std::min_element(builds.begin(), builds.end())),
      "< 2 s", build < 2);
  cpu_set_t cores;
  sched_getaffinity(0, sizeof cores, &cores);
  int usable = std::min(CPU_COUNT(&cores), 8);
  Row(Format("4x4 database build, %d cores", usable).c_str(), Format("%.2f s", Build4(false)), "-",
      -1);
  TSolver solver;  // no cache: the build is measured above
  solver.Prepare(4);
  Row("4x4 database size", Format("%.2f MiB", solver.TableBytes() / 1048576.0), "-", -1);
  const TRun4 run = Solve4(solver, Boards(4, count, 2026));
  Row("4x4 boards solved, shortest",
      Format("%d of %d (%d optimal)", run.Solved, count, run.Optimal), "all",
      run.Solved == count && run.Optimal == count);
  Row("4x4 average solution length", Format("%.2f moves", run.Length / count), "-", -1);
  Row("4x4 total time", Format("%.2f s", run.Total), "<= 1 s", run.Total <= 1);
  Row("4x4 worst time per board", Format("%.3f s", run.Worst), "<= 200 ms", run.Worst <= 0.2);
  Row("4x4 median time per board (a Tip's search)", Format("%.1f ms", run.Median * 1000),
      "< 100 ms", run.Median < 0.1);
  Row("4x4 nodes expanded (total / per board)",
      Format("%.3g / %.0f", static_cast<double>(run.Nodes), static_cast<double>(run.Nodes) / count),
      "-", -1);
  Row("4x4 nodes generated per board (published)",
      Format("%.0f (%.0f, ratio %.2f)", static_cast<double>(run.Generated) / count,
             Published(kPartition4),
             static_cast<double>(run.Generated) / count / Published(kPartition4)),
      "-", -1);
}

// Other 4x4 heuristics on the same boards, each with its nodes generated per board beside the
// published figure for a partition of the same sizes, its time and its tables' size.
void MeasureHeuristics4(int count) {
  const std::vector<TPartition> candidates = {
      {{1, 2, 5, 6, 9}, {4, 3, 8, 7, 12}, {10, 11, 13, 14, 15}},
      {{1, 2, 5, 6, 9, 10}, {4, 3, 8, 7, 12, 11}, {13, 14, 15}},
      {{1, 2, 3, 5, 6, 7}, {4, 8, 11, 12, 14, 15}, {9, 10, 13}},
      {{1, 2, 3, 4, 5, 6}, {7, 8, 11, 12, 15, 14}, {9, 10, 13}},
      {{1, 2, 3, 4, 7, 8}, {5, 6, 9, 10, 13, 14}, {11, 12, 15}},
  };
  const std::vector<TPuzzle> boards = Boards(4, count, 2026);
  for (const TPartition& partition : candidates) {
    TSolver solver({}, partition);
    auto start = TClock::now();
    solver.Prepare(4);
    const double build = Since(start);
    const TRun4 run = Solve4(solver, boards);
    const std::string name = Sizes(partition) + " " + Tiles(partition);
    Row(name.c_str(),
        Format("%.0f gen. (published %.0f), %.2f s, worst %.3f s%s",
               static_cast<double>(run.Generated) / count, Published(partition), run.Total,
               run.Worst, run.Optimal == count && run.Solved == count ? "" : ", NOT ALL OPTIMAL"),
        "-", -1);
    Row("", Format("%.2f MiB, built in %.2f s", solver.TableBytes() / 1048576.0, build), "-", -1);
  }
}

void Measure5(int count) {
  TSolver solver;
  auto start = TClock::now();
  solver.Prepare(5);
  double build = Since(start);
  Row("5x5 tables build (pattern databases, stages)", Format("%.2f s", build), "-", -1);
  Row("5x5 tables size", Format("%.2f MiB", solver.TableBytes() / 1048576.0), "-", -1);
  std::vector<double> times;
  uint64_t nodes = 0;
  int solved = 0;
  double length = 0, bound = 0, worstRatio = 0;
  for (const TPuzzle& p : Boards(5, count, 2027)) {
    start = TClock::now();
    TSolveResult r = solver.Solve(p);
    times.push_back(Since(start));
    nodes += r.Nodes;
    solved += Solves(p, r.Moves);
    length += static_cast<double>(r.Moves.size());
    int lb = solver.LowerBound(p);  // its own tables, not part of the time
    bound += lb;
    worstRatio = std::max(worstRatio, static_cast<double>(r.Moves.size()) / lb);
  }
  double total = 0;
  for (double t : times) total += t;
  double worst = *std::max_element(times.begin(), times.end());
  Row("5x5 boards solved", Format("%d of %d", solved, count), "all", solved == count);
  Row("5x5 total / worst time per board", Format("%.2f s / %.3f s", total, worst), "< 1 s each",
      worst < 1);
  Row("5x5 nodes expanded (total)", Format("%.3g", static_cast<double>(nodes)), "-", -1);
  Row("5x5 average length / lower bound",
      Format("%.1f / %.1f = %.2f (worst %.2f)", length / count, bound / count, length / bound,
             worstRatio),
      "-", -1);
}

// The game on a pseudo-terminal with a cache folder of its own: its peak memory when it only
// starts, and when it is asked for a Tip on 5x5 (which builds every table it uses).
void MeasureGame(const std::string& program) {
  std::string dir = (std::filesystem::temp_directory_path() / "getorde-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) return;
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  for (bool tip : {false, true}) {
    TPtySession s;
    std::string why;
    if (!s.Spawn(program, &why)) {
      Row("Game peak memory", "error: " + why, "-", 0);
      continue;
    }
    s.Collect(200, 2000);
    if (tip) {
      s.Send("\x1bs");  // Spel, Instelling..., 5x5, Enter
      s.Collect(50, 500);
      s.Send("i");
      s.Collect(50, 500);
      s.Send("5");
      s.Collect(50, 500);
      s.Send("\r");
      s.Collect(100, 1000);
      s.Send("\x1bt");
      s.Collect(100, 500);
      s.WaitFor([&] { return !s.Screen.Contains("Denkt"); }, 30000);
    }
    s.Quit(5000);
    double mib = s.Usage.ru_maxrss / 1024.0;
    if (tip)
      Row("Game peak memory after a Tip on 5x5", Format("%.2f MiB", mib), "< 64 MiB", mib < 64);
    else
      Row("Game peak memory, solver not used", Format("%.2f MiB", mib), "< 8 MiB", mib < 8);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  UsePrivateStateFolders();
  int boards4 = 100, boards5 = 10;
  bool heuristics = false;
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--heuristics") == 0) {
      heuristics = true;
      continue;
    }
    if (std::strcmp(argv[i], "--boards4") == 0 && i + 1 < argc)
      boards4 = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--boards5") == 0 && i + 1 < argc)
      boards5 = std::max(1, std::atoi(argv[++i]));
    else
      program = argv[i];
  }
  std::printf("%-44s  %-34s  %-12s  %s\n", "Metric", "Measured", "Target", "Verdict");
  // First, while this process is small: a child's peak memory counts what it had before exec.
  if (!program.empty()) MeasureGame(program);
  Measure4(boards4);
  if (heuristics) MeasureHeuristics4(boards4);
  Measure5(boards5);
  Row("Bench process peak memory (all tables)", Format("%.2f MiB", MaxRssKiB() / 1024.0), "-", -1);
  return AllGood ? 0 : 1;
}
