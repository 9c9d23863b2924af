#include "game/solver_assist.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/worker_thread.h"
#include "dialogs/message_box.h"
#include "game/commands.h"
#include "game/game_window.h"
#include "ui/program.h"
#include "ui/system.h"

namespace {

constexpr char kUnsolvableText[] = "Dit spel kan niet uitkomen.";
constexpr TMessageButton kUnsolvableButtons[] = {{"~N~ieuw spel", cmYes},
                                                 {"~A~nnuleren", cmCancel}};
int64_t NowMs() {
  return GetMonotonicMs();
}

// Milliseconds from now until `at`; 0 for a time that has come.
int64_t Until(int64_t at) {
  return std::max<int64_t>(0, at - NowMs());
}

}  // namespace

TSolverAssist::TSolverAssist(TGameWindow& window, std::string cacheDir)
    : Window(window), Slot(std::make_shared<TSolverSlot>(std::move(cacheDir))) {}

TSolverAssist::~TSolverAssist() {
  if (Search) Search->Cancel = true;
}

bool TSolverAssist::OnPlan() {
  if (Next >= Plan.size() || !Window.Board) return false;
  if (Window.Board->Puzzle == Expected) return true;
  // The player made the solution's next move himself.
  TPuzzle ahead = Expected;
  if (!ahead.Slide(Plan[Next]) || !(Window.Board->Puzzle == ahead)) return false;
  Expected = ahead;
  ++Next;
  return Next < Plan.size();
}

void TSolverAssist::Tip() {
  if (!Window.Board || Window.Board->IsSolved()) return;
  StopPlaying();
  if (!Window.Board->Puzzle.IsSolvable()) {
    Unsolvable();
  } else if (OnPlan()) {
    PlayNext();
    Window.CheckSolved();
  } else {
    StartSearch(false);
  }
}

void TSolverAssist::Solve() {
  if (!Window.Board || Window.Board->IsSolved()) return;
  if (!Window.Board->Puzzle.IsSolvable()) {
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
    Window.NewGame();
}

void TSolverAssist::StartSearch(bool play) {
  const TPuzzle& board = Window.Board->Puzzle;
  PlayWhenFound = play;
  // A search for this very board is on its way already.
  if (Search && Searched == board) return;
  if (Search) Search->Cancel = true;
  Search = std::make_shared<TSearch>();
  Searched = board;
  ++SearchCount;
  Info = "Denkt na...";
  StartDetachedWorker([slot = Slot, search = Search, board] {
    // A cancelled search before this one may still be ending.
    std::lock_guard lock(slot->Busy);
    if (search->Cancel)
      search->Result.Cancelled = true;
    else
      search->Result = slot->Solver.Solve(board, {&search->Cancel, &search->Progress});
    search->Finished = true;
  });
  Window.UpdateStatus();
}

bool TSolverAssist::AnswerWaits() const {
  return Search && Search->Finished;
}

void TSolverAssist::FinishSearch() {
  TSolveResult result = std::move(Search->Result);
  Search.reset();
  Window.UpdateStatus();
  if (result.Cancelled || !Window.Board) return;
  // The player moved meanwhile: the answer is for another board.
  if (!(Window.Board->Puzzle == Searched)) {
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
    Window.CheckSolved();
  }
}

void TSolverAssist::Step() {
  if (AnswerWaits()) {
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
  if (Window.Board->IsSolved()) {
    Play = false;
    Window.CheckSolved();
  }
}

void TSolverAssist::PlayNext() {
  TMove move = Plan[Next];
  TCell hole = Window.Board->Puzzle.Hole();
  if (!Window.Move(move)) {
    Plan.clear();
    return;
  }
  ++Next;
  Expected.Slide(move);
  Window.Assisted = true;
  // The number now stands where the hole was.
  Unmark();
  Marked = Window.Board->Tiles[hole.Row][hole.Col];
  Marked->Marked = true;
  Marked->DrawView();
  UnmarkAt = NowMs() + kMarkMs;
}

void TSolverAssist::Unmark() {
  if (!Marked) return;
  Marked->Marked = false;
  Marked->DrawView();
  Marked = nullptr;
}

void TSolverAssist::Poll() {
  if (Marked && Until(UnmarkAt) == 0) Unmark();
  if (Thinking() && !Search->Finished) {
    int progress = Search->Progress.load();
    std::string info =
        progress < 0 ? "Denkt na..." : "Denkt " + std::to_string(progress / 10) + "%";
    if (info != Info) {
      Info = info;
      Window.UpdateStatus();
    }
  }
  // Moves wait while a menu or a dialog is open; a box that a move opens (the solved prompt)
  // runs its own loop, in which this poll finds it on top and does nothing more.
  if (!Application || Application->TopView() != Application) return;
  if (AnswerWaits() || (Play && Until(NextMoveAt) == 0)) Step();
}

void TSolverAssist::Interrupt(TEvent& event) {
  if (!Play) return;
  if (event.What == evKeyDown || event.What == evMouseDown) {
    StopPlaying();
    event.What = evNothing;
  } else if (event.What == evCommand) {
    StopPlaying();
  }
}

void TSolverAssist::StopPlaying() {
  Play = false;
  PlayWhenFound = false;
}

void TSolverAssist::Cancel() {
  StopPlaying();
  if (Search) {
    Search->Cancel = true;
    Search.reset();
    Window.UpdateStatus();
  }
  Plan.clear();
  Next = 0;
  // The tile belongs to a board that may be gone already.
  Marked = nullptr;
}

int TSolverAssist::WaitLimit() const {
  // Answers and moves wait while a menu or a dialog is open (see Poll).
  const bool due = Application && Application->TopView() == Application;
  if (AnswerWaits() && due) return 0;
  int64_t limit = -1;
  auto take = [&](int64_t ms) {
    if (limit < 0 || ms < limit) limit = ms;
  };
  if (Thinking() && !Search->Finished) take(10);
  if (Play && due) take(Until(NextMoveAt));
  if (Marked) take(Until(UnmarkAt));
  return static_cast<int>(limit);
}

bool TSolverAssist::WaitForSearch(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Search && !Search->Finished) {
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
