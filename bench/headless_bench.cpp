#include "headless_bench.h"

#include <chrono>
#include <cstdint>
#include <vector>

#include "support/game_fixture.h"
#include "ui/system.h"
#include "ui/terminal_output.h"

namespace {

// Passes everything to the scenario's headless driver and also renders each presented frame
// with the terminal driver's frame differ, counting the bytes it would write.
class TByteCountingDriver : public TDriver {
 public:
  TPoint GetSize() override { return Inner->GetSize(); }
  void Present(const TScreenBuffer& screen) override {
    Bytes += static_cast<long>(Output.Render(screen).size());
    Inner->Present(screen);
  }
  void Invalidate() override {
    Output.Invalidate();
    Inner->Invalidate();
  }
  bool GetEvent(TEvent& event, int timeoutMs) override { return Inner->GetEvent(event, timeoutMs); }
  TTimeOfDay GetTime() override { return Inner->GetTime(); }
  int64_t GetMonotonicMs() override { return Inner->GetMonotonicMs(); }
  uint32_t GetRandomSeed() override { return Inner->GetRandomSeed(); }

  THeadlessDriver* Inner = nullptr;
  TTerminalOutput Output{true};
  long Bytes = 0;
};

// The ordered board of n x n with the hole moved to (row, col) by swapping it with the
// value there.
std::vector<int> BoardWithHoleAt(int n, int row, int col) {
  std::vector<int> v = GameScenario::Ordered(n);
  std::swap(v[(row - 1) * n + (col - 1)], v.back());
  return v;
}

}  // namespace

TMoveRate MeasureMoveRate(double seconds) {
  TMoveRate result;
  GameScenario s;
  s.StartGame();
  s.SetBoard(BoardWithHoleAt(4, 2, 2));
  // The move counter stops at its largest value, so each batch starts from the starting
  // arrangement with the count at zero (outside the timed part).
  constexpr int kBatch = 10000;
  double elapsed = 0;
  auto runBatch = [&]() -> bool {
    s.OnProgram([&] { s.Game()->Restart(); });
    for (int i = 0; i < kBatch; i += 2) {
      s.Driver.PushKey(kbLeft);
      s.Driver.PushKey(kbRight);
    }
    auto start = std::chrono::steady_clock::now();
    s.Advance(0);
    elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return s.Session().Moves() == kBatch;
  };
  if (!runBatch()) {  // warm-up
    result.Error = "moves were not all legal";
    return result;
  }
  elapsed = 0;
  while (elapsed < seconds) {
    if (!runBatch()) {
      result.Error = "moves were not all legal";
      return result;
    }
    result.Moves += kBatch;
  }
  if (s.Values() != BoardWithHoleAt(4, 2, 2)) result.Error = "the board ended up elsewhere";
  result.MovesPerSecond = static_cast<double>(result.Moves) / elapsed;
  s.Key(kbAltX);
  return result;
}

THeadlessBytes MeasureHeadlessBytes(int n) {
  THeadlessBytes result;
  // Declared first so that it outlives the program, which the scenario ends in its destructor.
  TByteCountingDriver counter;
  GameScenario s;
  counter.Inner = &s.Driver;
  SetDriver(&counter);
  s.StartGame();
  s.NewGameOfSize(static_cast<int16_t>(n));
  int mid = (n + 1) / 2;
  s.SetBoard(BoardWithHoleAt(n, mid, mid));
  s.Key(kbLeft);  // starts the clock; the hole is now at (mid, mid + 1)
  if (s.Session().Moves() != 1) {
    result.Error = "the first move did not count";
    return result;
  }

  counter.Bytes = 0;
  int64_t cells = s.Driver.TotalChangedCells;
  s.Key(kbRight);  // the hole goes back to (mid, mid)
  result.Arrow = counter.Bytes;
  result.ArrowCells = static_cast<int>(s.Driver.TotalChangedCells - cells);

  counter.Bytes = 0;
  cells = s.Driver.TotalChangedCells;
  s.ClickTile(mid - 1, mid);  // the tile above the hole
  result.Click = counter.Bytes;
  result.ClickCells = static_cast<int>(s.Driver.TotalChangedCells - cells);
  if (s.Session().Moves() != 3) result.Error = "a measured move did not count";

  counter.Bytes = 0;
  s.Key(kbCtrlL);
  result.Repaint = counter.Bytes;

  s.Key(kbAltX);
  if (!s.Finished()) result.Error = "the program did not quit";
  return result;
}
