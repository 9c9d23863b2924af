// The game in progress and the player's settings, kept across runs in a small text file that a
// person can read:
//
//   getorde-game 1
//   size 3                     the board size, 3 to 5
//   must-solve 1               "Spel moet uitkomen"
//   show-moves 1               "Aantal stappen tonen"
//   show-time 0                "Speeltijd tonen"
//   start 1 2 3 4 5 6 0 7 8    the start arrangement, in cell order, 0 for the hole
//   board 1 2 3 4 5 6 7 0 8    the arrangement now
//   history L                  the moves made since the start, in order (L, R, U, D)
//   redo L                     the moves taken back that can be made again, next one first
//   moves 3                    the move count (a move taken back or made again counts)
//   time-ms 61250              the play time in milliseconds
//   assisted 0                 whether Tip or Oplossen helped
//   permutation 0              whether the start was a random permutation
//   check 901586151f295546     the FNV-1a hash of every byte before this line, in hex
//   end
//
// The settings lines are always there; the lines from "start" to "permutation" all or none
// (none: no game in progress). They may come in any order; "check" is the last. The reader is
// strict and bounded: a wrong check (any change to a single byte), a line it does not know, a line
// twice, a number out of range, a board that is no arrangement, a history that does not lead from
// the start to the board by legal moves, a redo move that is not legal, or anything after "end"
// makes the whole file unreadable, so that a damaged file is never taken for a game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/puzzle.h"
#include "core/state_file.h"

constexpr int kSavedGameVersion = 1;
// The most moves a file holds, in the history and the redo list together.
constexpr size_t kMaxSavedMoves = 100000;
// The largest file any valid record makes (checked by the tests): the fixed lines, two boards
// of 25 values, and the moves.
constexpr size_t kMaxSavedGameBytes = 1024 + kMaxSavedMoves;
// The longest play time kept: what the play clock counts, 2^31 - 1 seconds.
constexpr int64_t kMaxPlayMillis = int64_t{INT32_MAX} * 1000;

// The settings as the file keeps them: the board size and the three options.
struct TSavedSettings {
  int16_t BoardSize = 4;
  bool MustSolve = true;
  bool ShowMoves = true;
  bool ShowTime = true;
  friend bool operator==(const TSavedSettings&, const TSavedSettings&) = default;
};

// A game in progress, whole.
struct TSavedPlay {
  TPuzzle Start;
  TPuzzle Board;
  // The moves from Start to Board, in the order they were made.
  std::vector<TMove> History;
  // The moves taken back that can be made again, in the order they would be: Redo[0] first.
  std::vector<TMove> Redo;
  // Every move counts, also one taken back or made again, so it is at least History.size().
  int32_t Moves = 0;
  int64_t PlayMillis = 0;
  bool Assisted = false;
  bool FromPermutation = false;

  bool Solved() const { return Board.IsSolved(); }
  friend bool operator==(const TSavedPlay&, const TSavedPlay&) = default;
};

struct TSavedGame {
  TSavedSettings Settings;
  std::optional<TSavedPlay> Game;
  friend bool operator==(const TSavedGame&, const TSavedGame&) = default;
};

// Whether `game` is one the reader takes back; when not, `why` says what is wrong (in Dutch).
bool CheckSavedGame(const TSavedGame& game, std::string* why);
// The file's text. Only for a record that passes CheckSavedGame.
std::string FormatSavedGame(const TSavedGame& game);
// nullopt with `why` set (in Dutch) when `text` is not exactly a valid file of this or an
// older version.
std::optional<TSavedGame> ParseSavedGame(std::string_view text, std::string* why);
// The "check" line that ends the data lines of a file whose text so far is `before`.
std::string SavedGameCheckLine(std::string_view before);

// The saved game in the state folder ($XDG_STATE_HOME/getorde/game). Of the games running at
// once, one owns it: the one that holds game.lock beside it, for the life of this object. Only
// the owner writes the file or moves a damaged one aside; the others may read it.
class TGameStore {
 public:
  enum class TOwnership { Owner, OtherOwner, CannotKeep };
  enum class TLoadState { Missing, Loaded, KeptAside, Unreadable };
  struct TLoad {
    TLoadState State = TLoadState::Missing;
    std::optional<TSavedGame> Game;  // Loaded only
    std::string Reason;              // KeptAside, Unreadable: why the file was refused
    std::string KeptAs;              // KeptAside: where the file went
  };
  enum class TSaveResult { Saved, Unchanged, NotOwner, Failed };

  // `dir` is the state folder (StateDir(TXdgKind::State)); empty when there is none.
  explicit TGameStore(std::string dir);

  // Makes the folder and takes the lock, once; later calls give the first answer. The lock is
  // held until this object goes.
  TOwnership Claim();
  TOwnership Ownership() const { return Own; }
  // The game on disk. A file that cannot be read as a whole is never trusted; the owner moves
  // it aside (KeptAside), any other game leaves it where it is (Unreadable). Claims first.
  TLoad Load();
  // Writes `game` by temporary file and rename, when this game owns the file and the text
  // differs from what it wrote last (Unchanged then, with nothing done): cheap to call often.
  // Never touches the terminal; reports nothing itself, see TakeNotes.
  TSaveResult Save(const TSavedGame& game);

  // What the player has not been told yet (a file moved aside, another game owning the file,
  // the game that cannot be kept), each at most once per run; empty when there is nothing new.
  std::vector<std::string> TakeNotes();
  std::string Path() const;
  // Why the last save failed; empty after one that did not.
  const std::string& LastError() const { return Error; }

 private:
  void CannotKeep(const std::string& why);

  std::string Dir;
  TFileLock Lock;
  bool Claimed = false;
  TOwnership Own = TOwnership::CannotKeep;
  std::string Written;  // the text on disk as this game last wrote or read it
  std::string Error;
  std::vector<std::string> Pending;
  bool ToldCannotKeep = false;
};
