#include "game/solver_assist.h"

#include <algorithm>
#include <chrono>
#include <iterator>

#include "dialogs/message_box.h"
#include "game/commands.h"
#include "ui/event.h"
#include "ui/system.h"

namespace {

constexpr char kUnsolvableText[] = "Dit spel kan niet uitkomen.";
constexpr TMessageButton kUnsolvableButtons[] = {{"~N~ieuw spel", cmYes},
                                                 {"~A~nnuleren", cmCancel}};
// The keys that would make a move: the arrows, Tip and Zet terug. The key that stops
// Oplossen must not move as well.
bool KeyMoves(uint16_t key) {
  constexpr uint16_t kMoving[] = {kbLeft, kbRight, kbUp, kbDown, kbAltT, kbAltBack};
  return std::find(std::begin(kMoving), std::end(kMoving), key) != std::end(kMoving);
}

int64_t NowMs() {
  return GetMonotonicMs();
}

// Milliseconds from now until `at`; 0 for a time that has come.
int64_t Until(int64_t at) {
  return std::max<int64_t>(0, at - NowMs());
}

}  // namespace

TSolverAssist::TSolverAssist(TAssistHost& host, std::string cacheDir)
    : Host(host), Solver(std::move(cacheDir)) {}

TSolverAssist::~TSolverAssist() {
  CancelFlag = true;
  if (Worker.joinable()) Worker.join();
}

bool TSolverAssist::OnPlan() {
  if (Next >= Plan.size()) return false;
  const TPuzzle& board = Host.Session().Puzzle();
  if (board == Expected) return true;
  // The player made the solution's next move himself.
  TPuzzle ahead = Expected;
  if (!ahead.Slide(Plan[Next]) || !(board == ahead)) return false;
  Expected = ahead;
  ++Next;
  return Next < Plan.size();
}

void TSolverAssist::Tip() {
  const TPuzzle& board = Host.Session().Puzzle();
  if (board.IsSolved()) return;
  StopPlaying();
  if (!board.IsSolvable()) {
    Unsolvable();
  } else if (OnPlan()) {
    PlayNext();
    Host.CheckSolved();
  } else {
    StartSearch(false);
  }
}

void TSolverAssist::Solve() {
  const TPuzzle& board = Host.Session().Puzzle();
  if (board.IsSolved()) return;
  if (!board.IsSolvable()) {
    Unsolvable();
  } else if (OnPlan()) {
    Play = true;
    NextMoveAt = NowMs();
  } else {
    StartSearch(true);
  }
}

void TSolverAssist::Unsolvable() {
  if (MessageBox(kUnsolvableText, nullptr, mfInformation, kUnsolvableButtons) == cmYes)
    Host.NewGame();
}

void TSolverAssist::StartSearch(bool play) {
  const TPuzzle& board = Host.Session().Puzzle();
  PlayWhenFound = play;
  // A search for this very board is on its way already.
  if (Worker.joinable() && Searched == board) return;
  CancelFlag = true;
  if (Worker.joinable()) Worker.join();
  CancelFlag = false;
  Finished = false;
  Progress = -1;
  Searched = board;
  ++SearchCount;
  Info = "Denkt na...";
  Worker = std::thread([this, board] {
    TSolveResult result = Solver.Solve(board, {&CancelFlag, &Progress});
    {
      std::lock_guard lock(ResultMutex);
      Result = std::move(result);
    }
    Finished = true;
  });
  Host.ThinkingChanged();
}

void TSolverAssist::FinishSearch() {
  Worker.join();
  Finished = false;
  TSolveResult result;
  {
    std::lock_guard lock(ResultMutex);
    result = std::move(Result);
  }
  Host.ThinkingChanged();
  if (result.Cancelled) return;
  // The player moved meanwhile: the answer is for another board.
  if (!(Host.Session().Puzzle() == Searched)) {
    if (PlayWhenFound) StartSearch(true);
    return;
  }
  Plan = std::move(result.Moves);
  Next = 0;
  Expected = Searched;
  if (PlayWhenFound) {
    Play = true;
    NextMoveAt = NowMs();
    Step();
  } else if (OnPlan()) {
    PlayNext();
    Host.CheckSolved();
  }
}

void TSolverAssist::Step() {
  if (Finished) {
    FinishSearch();
    return;
  }
  if (!Play || Until(NextMoveAt) > 0) return;
  if (!OnPlan()) {
    Play = false;
    return;
  }
  PlayNext();
  NextMoveAt += kPlayIntervalMs;
  if (Host.Session().IsSolved()) {
    Play = false;
    Host.CheckSolved();
  }
}

void TSolverAssist::PlayNext() {
  TMove move = Plan[Next];
  if (!Host.PlayMove(move)) {
    Plan.clear();
    return;
  }
  ++Next;
  Expected.Slide(move);
  Marked = true;
  UnmarkAt = NowMs() + kMarkMs;
}

void TSolverAssist::Unmark() {
  if (!Marked) return;
  Marked = false;
  Host.Unmark();
}

void TSolverAssist::Poll() {
  if (Marked && Until(UnmarkAt) == 0) Unmark();
  if (Thinking()) {
    int progress = Progress.load();
    std::string info =
        progress < 0 ? "Denkt na..." : "Denkt " + std::to_string(progress / 10) + "%";
    if (info != Info) {
      Info = info;
      Host.ThinkingChanged();
    }
  }
  // Moves wait while a menu or a dialog is open; a box that a move opens (the solved prompt)
  // runs its own loop, in which this poll finds it on top and does nothing more.
  if (!Host.MayMove()) return;
  if (Finished || (Play && Until(NextMoveAt) == 0)) Step();
}

void TSolverAssist::Interrupt(TEvent& event) {
  if (!Play) return;
  if (event.What == evMouseDown || (event.What == evKeyDown && KeyMoves(event.KeyCode))) {
    StopPlaying();
    event.What = evNothing;
  } else if (event.What == evKeyDown || event.What == evCommand) {
    StopPlaying();
  }
}

void TSolverAssist::StopPlaying() {
  Play = false;
  PlayWhenFound = false;
}

void TSolverAssist::Cancel() {
  StopPlaying();
  CancelFlag = true;
  const bool thinking = Thinking();
  if (thinking) Worker.join();
  Finished = false;
  if (thinking) Host.ThinkingChanged();
  Plan.clear();
  Next = 0;
  Unmark();
}

int TSolverAssist::WaitLimit() const {
  if (Finished) return 0;
  int64_t limit = -1;
  auto take = [&](int64_t ms) {
    if (limit < 0 || ms < limit) limit = ms;
  };
  if (Thinking()) take(10);
  if (Play) take(Until(NextMoveAt));
  if (Marked) take(Until(UnmarkAt));
  return static_cast<int>(limit);
}

bool TSolverAssist::WaitForSearch(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Worker.joinable() && !Finished) {
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
