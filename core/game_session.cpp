/*
 * Runs the play clock and carries out the rules of one game. The path holds the made moves
 * followed by those taken back, and Done marks the border between them, so undo and redo just
 * shift Done and slide the board. Slide, Undo and Redo change the board first and then count
 * through Counted, which also drives the clock. New games and restarts go through Begin, and
 * changes other than forward moves end in Changed.
 */
#include "core/game_session.h"

#include <algorithm>

// ---- TPlayTime -------------------------------------------------------------------------------

namespace {

constexpr int64_t kSecondMs = 1000;

// The whole second of the monotonic clock that `ms` lies in.
int64_t SecondOf(int64_t ms) {
  return ms / kSecondMs;
}

void AppendTwoDigits(std::string& s, int32_t v) {
  s += static_cast<char>('0' + v / 10 % 10);
  s += static_cast<char>('0' + v % 10);
}

}  // namespace

void TPlayTime::Start(int64_t nowMs) {
  PlayMs = 0;
  Resume(nowMs);
}

void TPlayTime::Reset() {
  PlayMs = 0;
  Last = 0;
  IsRunning = false;
}

void TPlayTime::Stop() {
  IsRunning = false;
}

void TPlayTime::Resume(int64_t nowMs) {
  Last = nowMs;
  IsRunning = true;
}

bool TPlayTime::Update(int64_t nowMs) {
  if (!IsRunning) return false;
  // Whole seconds are compared, not the milliseconds passed: from 1900 to 2100 adds 1000, from
  // 2100 to 2900 adds nothing. A reading that goes back from 5000 to 3000 adds nothing but still
  // returns true, and counting goes on from 3000.
  const int64_t before = SecondOf(Last), now = SecondOf(nowMs);
  Last = nowMs;
  if (now > before) PlayMs += (now - before) * kSecondMs;
  return now != before;
}

void TPlayTime::Set(int64_t ms) {
  Reset();
  PlayMs = std::max<int64_t>(0, ms);
}

std::string FormatPlayTime(int32_t seconds) {
  const int32_t secs = seconds % 60, totalMinutes = seconds / 60;
  const int32_t minutes = totalMinutes % 60, hours = totalMinutes / 60;
  std::string s;
  if (hours > 0) {
    // Right-aligned in two columns, cut to the first two digits.
    std::string h = std::to_string(hours);
    // 5 hours gives " 5:", 123 hours gives "12:".
    if (h.size() < 2) h.insert(0, 2 - h.size(), ' ');
    s = h.substr(0, 2) + ':';
  }
  AppendTwoDigits(s, minutes);
  s += ':';
  AppendTwoDigits(s, secs);
  return s.substr(0, 8);
}

// ---- TGameSession ----------------------------------------------------------------------------

TGameSession::TGameSession(const TGameSettings& settings)
    : Options(settings), StartBoard(settings.BoardSize), Current(settings.BoardSize) {
  // TPuzzle clamps its own size as well, but Options must hold the same valid size, because
  // NewGame and StartFrom go by it.
  Options.BoardSize = std::clamp<int16_t>(Options.BoardSize, 3, kMaxBoardSize);
  StartBoard = Current = TPuzzle(Options.BoardSize);
}

void TGameSession::Begin(const TPuzzle& start, bool permuted, bool keepAssisted) {
  // Restart passes StartBoard itself as `start`, which this assignment leaves unchanged.
  StartBoard = Current = start;
  Path.clear();
  Done = 0;
  Count = 0;
  Time.Reset();
  IsPaused = false;
  FromPermutation = permuted;
  if (!keepAssisted) WasAssisted = false;
  Changed();
}

void TGameSession::NewGame(const TRandomDraw& draw) {
  const int16_t n = Options.BoardSize;
  TPuzzle board(n);
  if (Options.MustSolve) {
    // Every step is a real move, so the result can always be solved.
    ShuffleByMoves(board, draw);
  } else {
    // RandomPermutation fills slots 1 to n * n, hence the extra element and the `values + 1` given
    // to Assign.
    int16_t values[kMaxBoardSize * kMaxBoardSize + 1] = {};
    RandomPermutation(n, draw, values);
    board.Assign(values + 1, n * n);
  }
  Begin(board, !Options.MustSolve, false);
}

bool TGameSession::StartFrom(const TPuzzle& start, bool permuted) {
  if (start.Size() != Options.BoardSize) return false;
  Begin(start, permuted, false);
  return true;
}

bool TGameSession::TakeUp(const TGameSettings& settings, const TPuzzle& start, bool permuted,
                          std::vector<TMove> path, size_t done, int16_t moves, int64_t playMs,
                          bool assisted) {
  if (start.Size() != settings.BoardSize || start.Size() < 3 || start.Size() > kMaxBoardSize ||
      done > path.size())
    return false;
  // `probe` walks the whole path, `board` stops after `done` moves. With five moves and `done` 3,
  // moves four and five are checked for the redo but do not reach the board.
  TPuzzle board = start, probe = start;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!probe.Slide(path[i])) return false;
    if (i < done) board = probe;
  }
  // Nothing can be refused from here on, which is why a false return leaves the session as it was.
  Options = settings;
  StartBoard = start;
  Current = board;
  Path = std::move(path);
  Done = done;
  Count = std::clamp<int16_t>(moves, 0, INT16_MAX);
  Time.Set(playMs);
  IsPaused = false;
  FromPermutation = permuted;
  WasAssisted = assisted;
  Changed();
  return true;
}

void TGameSession::Restart() {
  Begin(StartBoard, FromPermutation, true);
}

bool TGameSession::ChangeSettings(const TGameSettings& settings, const TRandomDraw& draw) {
  TGameSettings next = settings;
  next.BoardSize = std::clamp<int16_t>(next.BoardSize, 3, kMaxBoardSize);
  const bool newBoard = next.BoardSize != Options.BoardSize || next.MustSolve != Options.MustSolve;
  // Stored after the comparison with the old options and before NewGame, which reads the size and
  // solvability from here.
  Options = next;
  if (newBoard) NewGame(draw);
  return newBoard;
}

void TGameSession::SetDisplay(bool showMoves, bool showTime) {
  Options.ShowMoves = showMoves;
  Options.ShowTime = showTime;
}

void TGameSession::Counted(int64_t nowMs) {
  // The first move starts the clock; after a pause before any move it starts here too.
  if (!Time.Running()) Time.Resume(nowMs);
  // After the Resume above this adds nothing, as the last reading is then `nowMs`.
  Time.Update(nowMs);
  // The count stops at the largest 16-bit value rather than turning negative.
  if (Count < INT16_MAX) ++Count;
}

bool TGameSession::Slide(TMove move, int64_t nowMs) {
  if (IsPaused || !Current.Slide(move)) return false;
  // With path L U R and one move made, U keeps R for a redo, while D cuts the path to L D.
  if (Done < Path.size() && Path[Done] == move) {
    // The move that a redo would make: the rest of what was taken back still follows.
    ++Done;
  } else {
    Path.resize(Done);
    Path.push_back(move);
    Done = Path.size();
  }
  Counted(nowMs);
  return true;
}

bool TGameSession::Click(int16_t row, int16_t col, int64_t nowMs) {
  const TMove move = Current.ClickMove(row, col);
  return move != mvNone && Slide(move, nowMs);
}

bool TGameSession::Undo(int64_t nowMs) {
  if (IsPaused || Done == 0) return false;
  // The path keeps the move; lowering Done alone makes it the next one to redo.
  if (!Current.Slide(Opposite(Path[Done - 1]))) return false;
  --Done;
  Counted(nowMs);
  Changed();
  return true;
}

bool TGameSession::Redo(int64_t nowMs) {
  if (IsPaused || Done >= Path.size()) return false;
  if (!Current.Slide(Path[Done])) return false;
  ++Done;
  Counted(nowMs);
  Changed();
  return true;
}

void TGameSession::Pause() {
  IsPaused = true;
  Time.Stop();
}

void TGameSession::Resume(int64_t nowMs) {
  IsPaused = false;
  // Before the first move the clock stays at zero, to start with that move.
  if (Count > 0) Time.Resume(nowMs);
}

void TGameSession::Changed() {
  // Raised before the listener runs, so a listener that asks for Generation gets the new number.
  ++Changes;
  if (OnChange) OnChange();
}
