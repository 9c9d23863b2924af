// TGameSession: one game whole, without any view. It holds the start arrangement, the current
// puzzle, the path of moves (with the moves taken back, for a redo), the move count, whether
// the computer helped, the play time and the settings, and carries out the game's rules. The
// random draw and the time are passed in, so that a game can be set up, replayed and checked
// without a screen or a clock.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/puzzle.h"

// What the player chose in the settings dialog.
struct TGameSettings {
  int16_t BoardSize = 4;
  // "Spel moet uitkomen": a new board is mixed by random moves, so it can always be solved;
  // without it a new board is a random permutation, which may have no solution.
  bool MustSolve = true;
  // "Aantal stappen tonen" and "Speeltijd tonen".
  bool ShowMoves = true;
  bool ShowTime = true;
  friend bool operator==(const TGameSettings&, const TGameSettings&) = default;
};

// The play time, in milliseconds. It counts the whole seconds of the monotonic clock that pass
// while it runs, so the second it shows changes when the clock's second does, and a reading
// that goes back counts nothing.
class TPlayTime {
 public:
  bool Running() const { return IsRunning; }
  // Runs from zero.
  void Start(int64_t nowMs);
  // Stopped at zero.
  void Reset();
  // Stopped; the time is kept. What no reading saw since the last one is not counted.
  void Stop();
  // Runs on from the time kept; the time while stopped is not counted.
  void Resume(int64_t nowMs);
  // Adds the whole seconds since the last reading; true when the shown second changed.
  bool Update(int64_t nowMs);
  // Stopped at `ms` (a game taken up again).
  void Set(int64_t ms);

  int64_t Ms() const { return PlayMs; }
  int32_t Seconds() const { return static_cast<int32_t>(PlayMs / 1000); }
  // The monotonic time of the last reading; 0 after Reset.
  int64_t LastReading() const { return Last; }

 private:
  int64_t PlayMs = 0;
  int64_t Last = 0;
  bool IsRunning = false;
};

// The play time as text: "mm:ss" below an hour, else hours right-aligned in two columns (cut
// to two characters), then ":mm:ss"; at most 8 characters.
std::string FormatPlayTime(int32_t seconds);

class TGameSession {
 public:
  // A game on the ordered board of the settings' size; NewGame draws a real one.
  explicit TGameSession(const TGameSettings& settings = {});

  // ---- Making a game. Each of these tells the change listener. ----

  // A new board of the settings' size: mixed by random moves when the settings say it must
  // come out, else a random permutation. The count and the clock start at zero; the computer
  // has not helped.
  void NewGame(const TRandomDraw& draw);
  // A new game starting from `start` (of the settings' size); false, with nothing changed,
  // for a board of another size.
  bool StartFrom(const TPuzzle& start, bool permuted);
  // The same start again: the count and the clock at zero, no moves to take back or redo.
  // Whether the computer helped stays: the player has seen its hints for this board.
  void Restart();
  // Takes new settings; a new size or solvability starts a new game (true then), the display
  // options only change what is shown.
  bool ChangeSettings(const TGameSettings& settings, const TRandomDraw& draw);

  // ---- Moves. None is made while paused. ----

  // A counted move, starting the clock with the first; false when no tile can make it. A move
  // other than the next one to redo forgets the moves taken back.
  bool Slide(TMove move, int64_t nowMs);
  // The move a click on (row, col) means, made as by Slide.
  bool Click(int16_t row, int16_t col, int64_t nowMs);
  // Takes the last move back; it counts as a move and is kept for Redo. False at the start.
  // Tells the change listener.
  bool Undo(int64_t nowMs);
  // Makes the last move taken back again, as a counted move; false when there is none.
  // Tells the change listener.
  bool Redo(int64_t nowMs);
  // Tip or Oplossen helped in this game.
  void MarkAssisted() { WasAssisted = true; }

  // ---- The clock. ----

  // Stops the clock until Resume; no move is made meanwhile.
  void Pause();
  // Lets the clock go on when a move had been made, else it stays at zero for the first move.
  void Resume(int64_t nowMs);
  // Brings a running clock up to date; true when the shown second changed.
  bool UpdateClock(int64_t nowMs) { return Time.Update(nowMs); }

  // ---- Reading the game. ----

  const TGameSettings& Settings() const { return Options; }
  // Changes only what the status text shows.
  void SetDisplay(bool showMoves, bool showTime);
  const TPuzzle& Puzzle() const { return Current; }
  const TPuzzle& Start() const { return StartBoard; }
  // The moves made since the start, the last at the back.
  std::span<const TMove> History() const { return {Path.data(), Done}; }
  // The moves taken back that Redo makes again, the next one first.
  std::span<const TMove> RedoMoves() const { return {Path.data() + Done, Path.size() - Done}; }
  // The whole path from the start, in the order the moves were made: the made ones, then the
  // ones taken back; and how many of them are made.
  const std::vector<TMove>& FullPath() const { return Path; }
  size_t Position() const { return Done; }
  // The counted moves (undos and redos count too), at most INT16_MAX.
  int16_t Moves() const { return Count; }
  bool Assisted() const { return WasAssisted; }
  bool Permuted() const { return FromPermutation; }
  bool Paused() const { return IsPaused; }
  bool IsSolved() const { return Current.IsSolved(); }
  const TPlayTime& Clock() const { return Time; }
  // Only a game solved without help from a start mixed by moves can be a record.
  bool MayBeRecord() const { return !FromPermutation && !WasAssisted; }
  // Counts the changes of the game other than moves forward.
  uint32_t Generation() const { return Changes; }

  // Told after every change of the game other than a move forward (a new game, a restart,
  // new settings that change the board, an undo or a redo), so that whatever showed or helped with
  // the old state can be dropped in one place.
  void SetChangeListener(std::function<void()> listener) { OnChange = std::move(listener); }

  // A game taken up again as it was left: with `settings`, from `start`, the moves of `path` of
  // which the first `done` are made (the rest can be redone), the count, the play time (stopped, to
  // go on with the next move) and whether the computer helped. False, with nothing changed, when
  // `start` is not of the settings' size or the path is no series of legal moves from it.
  // Tells the change listener once.
  bool TakeUp(const TGameSettings& settings, const TPuzzle& start, bool permuted,
              std::vector<TMove> path, size_t done, int16_t moves, int64_t playMs, bool assisted);
  // For a game taken up again: the count and the play time (stopped).
  void SetCount(int16_t moves) { Count = moves; }
  void SetPlayMs(int64_t ms) { Time.Set(ms); }

 private:
  void Begin(const TPuzzle& start, bool permuted, bool keepAssisted);
  void Counted(int64_t nowMs);
  void Changed();

  TGameSettings Options;
  TPuzzle StartBoard;
  TPuzzle Current;
  std::vector<TMove> Path;
  size_t Done = 0;
  int16_t Count = 0;
  bool WasAssisted = false;
  bool FromPermutation = false;
  bool IsPaused = false;
  TPlayTime Time;
  uint32_t Changes = 0;
  std::function<void()> OnChange;
};
