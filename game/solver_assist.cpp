#include "game/solver_assist.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/worker_thread.h"
#include "dialogs/message_box.h"
#include "game/commands.h"
#include "ui/event.h"
#include "ui/system.h"

namespace {

// Centred, like the text of every other box.
constexpr char kUnsolvableText[] =
    "\x03"
    "Dit spel kan niet uitkomen.";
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
    : Host(host), Slot(std::make_shared<TSolverSlot>(std::move(cacheDir))) {}

TSolverAssist::~TSolverAssist() {
  if (Search) Search->Cancel = true;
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
  Host.ThinkingChanged();
}

bool TSolverAssist::AnswerWaits() const {
  return Search && Search->Finished;
}

void TSolverAssist::FinishSearch() {
  TSolveResult result = std::move(Search->Result);
  Search.reset();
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
  if (AnswerWaits()) {
    FinishSearch();
    return;
  }
  if (!Play || Until(NextMoveAt) > 0) return;
  if (!OnPlan()) {
    Play = false;
    return;
  }
  // A move that had to wait (the board could not be seen) sets the pace anew, so that the
  // moves after it do not come all at once.
  if (NowMs() - NextMoveAt > kPlayIntervalMs) NextMoveAt = NowMs();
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
  if (Thinking() && !Search->Finished) {
    int progress = Search->Progress.load();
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
  if (AnswerWaits() || (Play && Until(NextMoveAt) == 0)) Step();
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
  if (Search) {
    Search->Cancel = true;
    Search.reset();
    Host.ThinkingChanged();
  }
  Plan.clear();
  Next = 0;
  Unmark();
}

int TSolverAssist::WaitLimit() const {
  // Answers and moves wait while a menu or a dialog is open (see Poll).
  const bool due = Host.MayMove();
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
