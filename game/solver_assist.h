// The computer's help in the game window: "Tip" makes the next move of a shortest solution
// (on 5x5 of the best one found), "Oplossen" plays the whole solution at a pace a person can
// follow. The search runs on a worker thread; the event loop only polls it, so the clock
// keeps ticking and keys and resizes are handled while the computer thinks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_session.h"
#include "solver/solver.h"

struct TEvent;

// What the assist needs of the game it helps in: the session to read, and the few ways it
// acts on the game and its display.
class TAssistHost {
 public:
  virtual ~TAssistHost() = default;
  virtual const TGameSession& Session() const = 0;
  // Makes `move` as the computer's: a counted move that marks the game as helped, with the
  // moved number marked where the hole was. False when no tile can make it.
  virtual bool PlayMove(TMove move) = 0;
  // The moved number is no longer marked.
  virtual void Unmark() = 0;
  // The solved prompt, when the board is solved.
  virtual void CheckSolved() = 0;
  // A new game, offered on a board without a solution.
  virtual void NewGame() = 0;
  // The info text while thinking changed, or thinking ended.
  virtual void ThinkingChanged() = 0;
  // Whether the game may move now: no menu and no dialog is open.
  virtual bool MayMove() const = 0;
};

class TSolverAssist {
 public:
  // Keeps its tables in `cacheDir` (none when empty).
  TSolverAssist(TAssistHost& host, std::string cacheDir);
  // Stops a search without waiting for its thread.
  ~TSolverAssist();

  // The next move of the solution; a search first when the board is off the known path.
  void Tip();
  // Plays the whole solution, a move every kPlayIntervalMs.
  void Solve();
  // Does what is due: a finished search's first move, the next move of Oplossen.
  void Step();
  // Called whenever the event loop is idle: Step when one is due and no menu or dialog is
  // open, the end of the marking of a moved tile, and the progress of a search.
  void Poll();
  // Ends Oplossen when the player presses a key or a mouse button or gives a command. A press
  // and a key that would move (an arrow, Tip, Zet terug) are used up; any other key, such as
  // one that opens a menu, and a command go on.
  void Interrupt(TEvent& event);
  // Forgets the solution, the marked tile, a pending answer, and stops a search and
  // Oplossen: for a game that changed other than by a move forward.
  void Cancel();
  void StopPlaying();

  bool Playing() const { return Play; }
  bool Thinking() const { return Search != nullptr; }
  // The searches started so far.
  int Searches() const { return SearchCount; }
  // The info text while thinking: "Denkt na..." or, while tables are built, "Denkt 42%",
  // as the last poll found it.
  const std::string& InfoText() const { return Info; }
  // How long the event loop may wait for input before Poll is due again; -1 for no limit. Only
  // the marking ends while a menu or a dialog is open: nothing else is due then.
  int WaitLimit() const;
  // Waits until a running search has finished, for at most `timeoutMs` of real time when that
  // is not negative (for tests that need a settled state); false when it is still running.
  bool WaitForSearch(int timeoutMs = -1);

  static constexpr int kPlayIntervalMs = 150;
  static constexpr int kMarkMs = 1000;

 private:
  void StartSearch(bool play);
  void FinishSearch();
  // Whether a finished search's answer waits to be taken.
  bool AnswerWaits() const;
  // Whether the board stands where the known solution expects it, also when the player has
  // just made its next move himself.
  bool OnPlan();
  // Makes the next move of the plan as a player move and marks the moved tile.
  void PlayNext();
  void Unmark();
  void Unsolvable();

  TAssistHost& Host;

  // The solver, shared with the worker threads: one search at a time uses it.
  struct TSolverSlot {
    explicit TSolverSlot(std::string cacheDir) : Solver(std::move(cacheDir)) {}
    std::mutex Busy;
    TSolver Solver;
  };
  // A search on a worker thread of its own, shared with that thread. Cancelled, it is left to
  // end by itself and its answer is dropped; nothing ever waits for the thread.
  struct TSearch {
    std::atomic<bool> Cancel{false};
    std::atomic<int> Progress{-1};
    std::atomic<bool> Finished{false};
    TSolveResult Result;  // the worker's until Finished
  };
  std::shared_ptr<TSolverSlot> Slot;
  std::shared_ptr<TSearch> Search;
  TPuzzle Searched;
  bool PlayWhenFound = false;
  int SearchCount = 0;

  // The known solution: its moves, the next one, and the board that one starts from.
  std::vector<TMove> Plan;
  size_t Next = 0;
  TPuzzle Expected;

  bool Play = false;
  int64_t NextMoveAt = 0;
  bool Marked = false;
  int64_t UnmarkAt = 0;
  std::string Info;
};
