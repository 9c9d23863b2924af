// The best times: for each board size the ten best solved games, kept in a small text file
// that a person can read:
//
//   getorde-scores 1
//   3 12 20 2026-12-22        size, seconds, moves, local date of the solve
//   4 83 57 2026-12-21
//   end
//
// The reader is strict: a line it does not understand, a number out of range, more than ten
// entries for a size or a missing "end" line makes the whole file unreadable, so that a file
// cut short or damaged is never taken for a smaller table and written over.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int kScoresPerSize = 10;
constexpr int kScoresVersion = 1;
// Larger than any table this program writes (30 lines of at most 33 characters).
constexpr size_t kMaxScoresFileBytes = 4096;

struct TScore {
  int16_t Size = 0;
  int32_t Seconds = 0;
  int16_t Moves = 0;
  std::string Date;  // YYYY-MM-DD
};

// Less play time first; at equal time fewer moves.
bool Better(const TScore& a, const TScore& b);

class TScoreTable {
 public:
  // The entries for board size 3, 4 or 5, best first; empty for any other size.
  const std::vector<TScore>& For(int16_t size) const;
  // Adds `score` behind entries as good as it and keeps the best ten of its size; its place
  // (1 to 10), or 0 when it is not among them or is no valid entry (no board size, a negative
  // time, no moves, a date that is not YYYY-MM-DD).
  int Add(const TScore& score);
  bool Empty() const;

  std::string Format() const;
  // nullopt with `error` set when `text` is not a whole table of this or an older version.
  static std::optional<TScoreTable> Parse(std::string_view text, std::string* error);

 private:
  std::array<std::vector<TScore>, 3> Lists;
};

// The local date of `when` as YYYY-MM-DD.
std::string LocalDate(std::time_t when);
// The play time of a record: "mm:ss" below an hour, else "h:mm:ss" with all the hours.
std::string FormatScoreTime(int32_t seconds);
// One entry in fixed columns: time (8), moves (6), a blank and the date; 25 characters.
std::string FormatScoreColumns(const TScore& score);

// What the player is told when a game of `size` in `seconds` and `moves` took `place` among
// the best ten.
std::string RecordNews(int16_t size, int32_t seconds, int16_t moves, int place);

// The scores file in the program's data folder, shared by every game that runs at once: each
// change takes a lock (scores.lock beside it), reads the file again, merges and writes a new
// file by temporary file and rename. A file that cannot be read as a whole is moved aside,
// never written over; the player is told once where it went, and once when the records cannot
// be kept at all.
class TScoreBook {
 public:
  // `dir` is the data folder (StateDir(TXdgKind::Data)); empty when there is none.
  explicit TScoreBook(std::string dir);

  // Reads the table at start. A missing file is an empty table; an unreadable one is moved
  // aside under the lock.
  void Load();
  // Records a solved game with the current time; its place in the best ten (1 to 10), or 0.
  int Add(int16_t size, int32_t seconds, int16_t moves);
  // What the player has not been told yet (a file moved aside, records that cannot be kept),
  // each at most once per run; empty when there is nothing new.
  std::vector<std::string> TakeNotes();

  const TScoreTable& Table() const { return Scores; }
  std::string Path() const;
  // Why the last change could not be kept; empty after a change that was kept.
  const std::string& LastError() const { return Error; }

  // The clock for the date of a record; tests fix it.
  std::function<std::time_t()> Now = [] { return std::time(nullptr); };

 private:
  // Under the lock: the table now on disk, moving an unreadable file aside. False when the
  // file can be neither read nor moved aside (then it must not be written).
  bool ReadLocked(TScoreTable* table);
  std::string LockPath() const;
  void CannotKeep(const std::string& why);

  std::string Dir;
  TScoreTable Scores;
  std::string Error;
  std::vector<std::string> Pending;
  bool ToldCannotKeep = false;
};

// For `getorde --scores`: the table in `path` without changing anything on disk. A missing
// file is an empty table; nullopt with `error` set when the file cannot be read as a whole.
std::optional<TScoreTable> ReadScoreFile(const std::string& path, std::string* error);
