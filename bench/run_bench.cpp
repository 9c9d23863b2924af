// run_bench: measures the game against its performance targets and prints one table.
//
//   run_bench [--runs N] [--headless-bytes] PATH-TO-GETORDE
//
// The real program runs on a pseudo-terminal of 80x25 (start-up time, memory, idle CPU, clock
// latency, bytes per move); the move rate, and the byte counts when --headless-bytes is given
// or the settings dialog cannot switch the board size, come from the headless driver. Exit
// status 0 when every measurement ran and met its target, 1 otherwise, 2 on bad usage.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "headless_bench.h"
#include "pty_session.h"
#include "support/screen_model.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 25;
constexpr double kStartTargetMs = 20;
constexpr double kMemoryTargetMiB = 8;
constexpr double kIdleCpuTargetPercent = 0.5;
constexpr double kLatencyTargetMs = 50;
constexpr long kMoveTargetBytes = 1500;
constexpr int kIdleSeconds = 10;
// Samples wanted for each kind of move; MeasureMoves makes at most four times as many attempts to
// get them.
constexpr int kSamplesPerKind = 5;

struct TRow {
  std::string Metric, Measured, Target, Verdict;
};
// The table's rows in the order of printing; main moves the memory row up at the end.
std::vector<TRow> Rows;
// Cleared by a missed target or a failed measurement and not set again, so it decides the exit
// status.
bool AllGood = true;

// Passes three doubles whatever the format uses; printf ignores the surplus. The format may
// therefore hold only floating-point conversions, which is why callers cast their counts. Text
// beyond 127 characters is cut off.
std::string Format(const char* fmt, double a, double b = 0, double c = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

void AddRow(std::string metric, std::string measured, std::string target, bool ok) {
  if (!ok) AllGood = false;
  Rows.push_back({std::move(metric), std::move(measured), std::move(target), ok ? "ok" : "FAIL"});
}

// For figures without a target: the row leaves the exit status alone.
void AddInfoRow(std::string metric, std::string measured) {
  Rows.push_back({std::move(metric), std::move(measured), "-", "-"});
}

// A measurement that could not be made counts as a failure, even where the target is "-".
void AddErrorRow(std::string metric, const std::string& why, std::string target) {
  AllGood = false;
  Rows.push_back({std::move(metric), "error: " + why, std::move(target), "FAIL"});
}

// Sorts its own copy, so the caller's samples keep their order. {3, 1, 2} gives 2 and {4, 1, 3, 2}
// gives (2 + 3) / 2 = 2.5; an empty list gives NAN.
double Median(std::vector<double> v) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// The largest peak of the children noted so far, in KiB as Linux reports it; 0 means that none was
// noted.
long MaxRssKiB = 0;

// Call it after Quit: the usage is filled in when the child is reaped, and before that it is zero
// and changes nothing here.
void NoteUsage(const TPtySession& s) {
  MaxRssKiB = std::max(MaxRssKiB, s.Usage.ru_maxrss);
}

// Asks for both a readable n x n board and the title, so that a partly drawn screen does not pass.
bool ShowsBoard(const TPtySession& s, int n) {
  TBoardView board(kWidth, kHeight, n);
  return board.Read(s.Screen) && s.Screen.Contains("Getallenordenaar");
}

// On failure the child may still be running; the session's destructor then ends it.
bool StartAndWait(TPtySession& s, const std::string& program, std::string* why) {
  if (!s.Spawn(program, why)) return false;
  if (!s.WaitFor([&] { return ShowsBoard(s, 4); }, 3000)) {
    *why = "no complete 4x4 board on the screen within 3 s";
    return false;
  }
  return true;
}

// Takes in what is already there without waiting, so that old output is neither counted as the
// answer to the next key nor missing from the screen model.
void DrainPending(TPtySession& s) {
  while (s.ReadSome(0) > 0) {
  }
}

// Waits, reading output, until CLOCK_MONOTONIC is between 60 and 800 ms past a whole second: the
// program, whose play clock counts the seconds of that clock, redraws the time 10 to 20 ms after
// the second begins, so a move made in this
// span and answered within a few milliseconds does not share its output with a time update.
void WaitForMidSecond(TPtySession& s) {
  // ReadSome returns early when output arrives, so the clock is looked at again after each wait.
  for (;;) {
    int ms = static_cast<int>((MonotonicNs() / 1000000) % 1000);
    if (ms >= 60 && ms <= 800) return;
    // Both cases aim at 60 ms past a second: at 20 ms it waits 40, and at 900 ms it waits 160,
    // into the next second.
    int wait = ms < 60 ? 60 - ms : 1060 - ms;
    s.ReadSome(wait);
  }
}

struct TMove {
  bool Moved = false;        // the expected tile went into the hole
  bool TimeChanged = false;  // the shown time changed meanwhile
  long Bytes = 0;
};

// One move by an arrow key or a click on a tile next to the hole. `turn` rotates the
// direction so that successive moves go different ways.
TMove MakeMove(TPtySession& s, int n, bool click, int turn) {
  // Returned as it stands, with Moved false, when no board can be read from the screen.
  TMove result;
  DrainPending(s);
  TBoardView before(kWidth, kHeight, n);
  if (!before.Read(s.Screen)) return result;
  int hr = before.HoleRow, hc = before.HoleCol;
  // Key, and the tile it moves: the tile lies at the hole minus the direction.
  struct TCandidate {
    const char* Key;
    int Row, Col;
  };
  // With the hole at (2, 2), the Left key moves the tile at (2, 3) to the left, Right the one at
  // (2, 1), Up the one at (3, 2) and Down the one at (1, 2).
  const TCandidate all[4] = {{"\x1b[D", hr, hc + 1},
                             {"\x1b[C", hr, hc - 1},
                             {"\x1b[A", hr + 1, hc},
                             {"\x1b[B", hr - 1, hc}};
  const TCandidate* pick = nullptr;
  // Starts at `turn` and skips tiles off the board. With the hole at (1, 1) and turn 1, Right
  // would need column 0, so Up with the tile at (2, 1) is taken. Even in a corner two candidates
  // remain, so `pick` is set for the sizes used here.
  for (int i = 0; i < 4 && !pick; ++i) {
    const TCandidate& c = all[(turn + i) % 4];
    if (c.Row >= 1 && c.Row <= n && c.Col >= 1 && c.Col <= n) pick = &c;
  }
  std::string timeBefore = StatusTime(s.Screen);
  if (click) {
    // Press and release as separate reports, each answered before the next, as a hand
    // clicks: the pressed look of the button costs its own frame.
    int x, y;
    before.ClickPoint(pick->Row, pick->Col, &x, &y);
    // Mouse reports count columns and rows from 1; the final M stands for a press and the m for a
    // release.
    std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    s.Send("\x1b[<0;" + at + "M");
    long pressed = s.Collect(30, 150);
    s.Send("\x1b[<0;" + at + "m");
    long released = s.Collect(30, 500);
    // Collect gives -1 when the program went away, which must not lower the sum.
    result.Bytes = std::max(0L, pressed) + std::max(0L, released);
  } else {
    s.Send(pick->Key);
    result.Bytes = s.Collect(30, 500);
  }
  TBoardView after(kWidth, kHeight, n);
  // The hole must now be where the tile was and the tile's value where the hole was; another tile
  // moving, or none, fails the check.
  result.Moved = after.Read(s.Screen) && after.HoleRow == pick->Row && after.HoleCol == pick->Col &&
                 after.Value(hr, hc) == before.Value(pick->Row, pick->Col);
  result.TimeChanged = StatusTime(s.Screen) != timeBefore;
  return result;
}

// Bytes of moves of one kind: samples without a time update in them, median and maximum.
void MeasureMoves(TPtySession& s, int n, bool click, const std::string& source) {
  std::string metric = std::string("Bytes per ") + (click ? "tile click" : "arrow move") + ", " +
                       std::to_string(n) + "x" + std::to_string(n) + " (" + source + ")";
  std::string target = "< " + std::to_string(kMoveTargetBytes) + " B";
  std::vector<double> bytes;
  // Stops at five usable samples or after 20 attempts, whichever comes first. The attempt number
  // is also the turn, so the direction tried first changes each time.
  for (int attempt = 0; attempt < 4 * kSamplesPerKind && bytes.size() < kSamplesPerKind;
       ++attempt) {
    WaitForMidSecond(s);
    TMove m = MakeMove(s, n, click, attempt);
    if (!m.Moved) {
      AddErrorRow(metric, "the move did not move the expected tile", target);
      return;
    }
    // A move that shared its output with a clock update would look too expensive, so it is dropped
    // and another attempt takes its place.
    if (!m.TimeChanged) bytes.push_back(static_cast<double>(m.Bytes));
  }
  if (bytes.empty()) {
    AddErrorRow(metric, "every sample had a time update in it", target);
    return;
  }
  double worst = *std::max_element(bytes.begin(), bytes.end());
  // The verdict rests on the largest sample, not on the median: 900, 950 and 1600 bytes would miss
  // a target of 1500.
  AddRow(
      metric,
      Format("%.0f B (max %.0f, n=%.0f)", Median(bytes), worst, static_cast<double>(bytes.size())),
      target, worst < kMoveTargetBytes);
}

void MeasureRepaint(TPtySession& s, int n, const std::string& source) {
  std::string metric = "Bytes for a full repaint, " + std::to_string(n) + "x" + std::to_string(n) +
                       " (" + source + ")";
  DrainPending(s);
  // Output alone does not prove a repaint, so the count of full clears must change as well.
  long clears = s.Screen.FullClears;
  s.Send("\x0c");
  long bytes = s.Collect(30, 500);
  if (s.Screen.FullClears == clears || !ShowsBoard(s, n)) {
    AddErrorRow(metric, "Ctrl+L did not repaint the screen", "-");
    return;
  }
  AddInfoRow(metric, Format("%.0f B", static_cast<double>(bytes)));
}

// Switches the board size through the settings dialog: Alt+S, "~I~nstelling...", the hot
// letter of the size, Enter.
bool SwitchSize(TPtySession& s, int n) {
  DrainPending(s);
  s.Send("\x1bs");
  s.Collect(50, 500);
  s.Send("i");
  s.Collect(50, 500);
  // Without the dialog the size digit and Enter would go to whatever is on the screen, so this
  // stops here and the caller measures headless.
  if (!s.Screen.Contains("Instelling")) {
    s.Send("\x1b");  // close whatever opened
    s.Collect(100, 500);
    return false;
  }
  s.Send(std::to_string(n));
  s.Collect(50, 500);
  s.Send("\r");
  s.Collect(50, 1000);
  // The new board must be readable and the dialog gone, or later clicks could land on the dialog.
  return ShowsBoard(s, n) && !s.Screen.Contains("Instelling");
}

void MeasureSizeOnPty(TPtySession& s, int n) {
  // The first move starts the clock: later moves are measured with it running.
  WaitForMidSecond(s);
  // Arrow moves come before clicks, and the repaint last; a failed first move gives one error row
  // in place of the three measurements.
  if (!MakeMove(s, n, false, 0).Moved) {
    AddErrorRow("Bytes per move, " + std::to_string(n) + "x" + std::to_string(n),
                "the first move did not move a tile", "-");
    return;
  }
  MeasureMoves(s, n, false, "pty");
  MeasureMoves(s, n, true, "pty");
  MeasureRepaint(s, n, "pty");
}

void MeasureSizeHeadless(int n) {
  std::string size = std::to_string(n) + "x" + std::to_string(n);
  THeadlessBytes b = MeasureHeadlessBytes(n);
  std::string target = "< " + std::to_string(kMoveTargetBytes) + " B";
  // An error makes the byte counts unusable, so one error row stands for the whole size.
  if (!b.Error.empty()) {
    AddErrorRow("Bytes per move, " + size + " (headless)", b.Error, target);
    return;
  }
  AddRow("Bytes per arrow move, " + size + " (headless)",
         Format("%.0f B (%.0f cells)", static_cast<double>(b.Arrow), b.ArrowCells), target,
         b.Arrow < kMoveTargetBytes);
  AddRow("Bytes per tile click, " + size + " (headless)",
         Format("%.0f B (%.0f cells)", static_cast<double>(b.Click), b.ClickCells), target,
         b.Click < kMoveTargetBytes);
  AddInfoRow("Bytes for a full repaint, " + size + " (headless)",
             Format("%.0f B", static_cast<double>(b.Repaint)));
}

void MeasureStartup(const std::string& program, int runs) {
  const char* metric = "Start-up to first complete frame";
  std::string target = Format("< %.0f ms", kStartTargetMs);
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    TPtySession s(kWidth, kHeight);
    std::string why;
    // Taken before Spawn, so that the time includes making the pty, the fork and the exec.
    int64_t start = MonotonicNs();
    int64_t frame = 0;
    if (!s.Spawn(program, &why)) {
      AddErrorRow(metric, why, target);
      return;
    }
    if (!s.WaitFor(
            [&] {
              if (!ShowsBoard(s, 4)) return false;
              // The moment the chunk with the complete board was read, which leaves out the time
              // spent here on parsing it.
              frame = s.ChunkMonotonicNs;
              return true;
            },
            3000)) {
      AddErrorRow(metric, "no complete board within 3 s", target);
      return;
    }
    ms.push_back(static_cast<double>(frame - start) / 1e6);
    // Quit comes first in the condition because it is what sets ExitStatus; a killed child or
    // another status ends the whole measurement.
    if (!s.Quit(3000) || !WIFEXITED(s.ExitStatus) || WEXITSTATUS(s.ExitStatus) != 0) {
      AddErrorRow(metric, "Alt+X did not end the program with status 0", target);
      return;
    }
    NoteUsage(s);
  }
  double med = Median(ms);
  AddRow(std::string(metric) + " (median of " + std::to_string(runs) + ")",
         Format("%.2f ms (min %.2f, max %.2f)", med, *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end())),
         target, med < kStartTargetMs);
}

void MeasureIdle(const std::string& program) {
  std::string cpuMetric = "Idle CPU over " + std::to_string(kIdleSeconds) + " s, clock running";
  std::string cpuTarget = Format("< %.1f %% of a core", kIdleCpuTargetPercent);
  std::string latMetric = "Whole second to redrawn time (median / max)";
  std::string latTarget = Format("< %.0f ms", kLatencyTargetMs);
  TPtySession s(kWidth, kHeight);
  std::string why;
  if (!StartAndWait(s, program, &why)) {
    AddErrorRow(cpuMetric, why, cpuTarget);
    return;
  }
  WaitForMidSecond(s);
  if (!MakeMove(s, 4, false, 0).Moved) {
    AddErrorRow(cpuMetric, "no arrow key moved a tile", cpuTarget);
    return;
  }
  // Lets the move's own output arrive before the shown time and the CPU counter are taken as
  // starting points.
  s.Collect(50, 300);

  std::vector<double> latencies;
  std::string shown = StatusTime(s.Screen);
  s.Screen.OnFrameEnd = [&] {
    std::string now = StatusTime(s.Screen);
    // Frames that leave the time as it was are no clock updates and give no sample.
    if (now == shown) return;
    shown = now;
    // The part past the whole second: a chunk read at 7,012,500,000 ns gives 12.5 ms. This holds
    // because the play clock follows the seconds of the same clock.
    latencies.push_back(static_cast<double>(s.ChunkMonotonicNs % 1000000000) / 1e6);
  };
  int64_t cpuStart = s.CpuNs();
  int64_t start = MonotonicNs();
  int64_t end = start + int64_t{kIdleSeconds} * 1000000000;
  bool alive = true;
  // Each wait lasts until the end of the span or the next output, so the loop sleeps between
  // redraws and still keeps the pty from filling up.
  for (int64_t now = start; now < end && alive; now = MonotonicNs())
    alive = s.ReadSome(static_cast<int>((end - now + 999999) / 1000000)) >= 0;
  int64_t cpuEnd = s.CpuNs();
  int64_t wall = MonotonicNs() - start;
  // Quit below feeds further frames, which must not add samples.
  s.Screen.OnFrameEnd = nullptr;

  if (!alive || cpuStart < 0 || cpuEnd < 0) {
    AddErrorRow(cpuMetric, alive ? "cannot read the child's CPU time" : "the program ended",
                cpuTarget);
  } else {
    // For example, 30 ms of CPU in 10 s is 0.3 % and meets the target of 0.5 %.
    double percent = 100.0 * static_cast<double>(cpuEnd - cpuStart) / static_cast<double>(wall);
    AddRow(cpuMetric, Format("%.3f %% (%.1f ms CPU)", percent, (cpuEnd - cpuStart) / 1e6),
           cpuTarget, percent < kIdleCpuTargetPercent);
  }
  // Ten seconds should bring about ten changes; nine are enough, which allows for one lost at the
  // edge of the span.
  if (latencies.size() < kIdleSeconds - 1) {
    AddErrorRow(latMetric,
                "the time changed only " + std::to_string(latencies.size()) + " times in " +
                    std::to_string(kIdleSeconds) + " s",
                latTarget);
  } else {
    double worst = *std::max_element(latencies.begin(), latencies.end());
    AddRow(latMetric,
           Format("%.1f / %.1f ms (n=%.0f)", Median(latencies), worst,
                  static_cast<double>(latencies.size())),
           latTarget, worst < kLatencyTargetMs);
  }
  // Must come before NoteUsage, which reads what the reaping filled in.
  s.Quit(3000);
  NoteUsage(s);
}

void MeasureBytes(const std::string& program, bool headlessOnly) {
  if (headlessOnly) {
    for (int n : {3, 4, 5}) MeasureSizeHeadless(n);
    return;
  }
  TPtySession s(kWidth, kHeight);
  std::string why;
  if (!StartAndWait(s, program, &why)) {
    AddErrorRow("Bytes per move (pty)", why, "-");
    return;
  }
  // The program starts on 4x4, so this size needs no dialog and is measured before the switches to
  // 3x3 and 5x5 in the same session.
  MeasureSizeOnPty(s, 4);
  for (int n : {3, 5}) {
    if (SwitchSize(s, n)) {
      MeasureSizeOnPty(s, n);
    } else {
      // Goes to stderr, so that the table on stdout stays whole.
      std::fprintf(stderr,
                   "run_bench: the settings dialog did not switch to %dx%d; measuring it "
                   "headless\n",
                   n, n);
      MeasureSizeHeadless(n);
    }
  }
  s.Quit(3000);
  NoteUsage(s);
}

void MeasureRate() {
  TMoveRate r = MeasureMoveRate(1.0);
  const char* metric = "Moves per second (headless, Left/Right on 4x4)";
  if (!r.Error.empty()) {
    AddErrorRow(metric, r.Error, "-");
    return;
  }
  AddInfoRow(metric,
             Format("%.0f /s (%.0f moves)", r.MovesPerSecond, static_cast<double>(r.Moves)));
}

// Widths start from the header and grow to the longest cell, so this has to run after the last row
// is added.
void PrintTable() {
  TRow header = {"Metric", "Measured", "Target", "Verdict"};
  size_t w[4] = {header.Metric.size(), header.Measured.size(), header.Target.size(),
                 header.Verdict.size()};
  for (const TRow& r : Rows) {
    w[0] = std::max(w[0], r.Metric.size());
    w[1] = std::max(w[1], r.Measured.size());
    w[2] = std::max(w[2], r.Target.size());
    w[3] = std::max(w[3], r.Verdict.size());
  }
  auto line = [&](const TRow& r) {
    std::printf("%-*s  %-*s  %-*s  %s\n", static_cast<int>(w[0]), r.Metric.c_str(),
                static_cast<int>(w[1]), r.Measured.c_str(), static_cast<int>(w[2]),
                r.Target.c_str(), r.Verdict.c_str());
  };
  line(header);
  line({std::string(w[0], '-'), std::string(w[1], '-'), std::string(w[2], '-'),
        std::string(w[3], '-')});
  for (const TRow& r : Rows) line(r);
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the first Spawn, since the children inherit the folders through the
  // environment.
  UsePrivateStateFolders();
  int runs = 15;
  bool headlessBytes = false;
  std::string program;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // atoi gives 0 for text that is not a number, which becomes one run; Median and the minimum
      // and maximum need at least one sample.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--headless-bytes") == 0) {
      headlessBytes = true;
    } else if (argv[i][0] != '-' && program.empty()) {
      program = argv[i];
    } else {
      // An unknown option, a second path or --runs without a number after it ends up here; the
      // empty path then leads to the usage message.
      program.clear();
      break;
    }
  }
  if (program.empty()) {
    std::fprintf(stderr, "usage: %s [--runs N] [--headless-bytes] PATH-TO-GETORDE\n", argv[0]);
    return 2;
  }
  // Checked beforehand, so that a wrong path gives status 2 and not a table full of failed
  // measurements.
  if (access(program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "run_bench: %s is not an executable: %s\n", program.c_str(),
                 std::strerror(errno));
    return 2;
  }

  MeasureStartup(program, runs);
  MeasureIdle(program);
  MeasureBytes(program, headlessBytes);
  MeasureRate();
  // Known only once every session has ended; shown second, after the start-up time.
  size_t startupRows = Rows.size();
  if (MaxRssKiB > 0) {
    double mib = static_cast<double>(MaxRssKiB) / 1024.0;
    AddRow("Peak memory (ru_maxrss, max over all runs)", Format("%.2f MiB", mib),
           Format("< %.0f MiB", kMemoryTargetMiB), mib < kMemoryTargetMiB);
  } else {
    AddErrorRow("Peak memory (ru_maxrss)", "no run ended normally", "< 8 MiB");
  }
  // Moves the memory row, the last one, to index 1: with 8 rows before it, rows 1 to 7 shift down
  // one place. The min keeps the range valid if there were no earlier rows.
  std::rotate(Rows.begin() + std::min<size_t>(1, startupRows), Rows.begin() + startupRows,
              Rows.end());

  PrintTable();
  return AllGood ? 0 : 1;
}
