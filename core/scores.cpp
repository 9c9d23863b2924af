/*
 * Ranks solved games by board size and keeps the ranking in a text file that several running games
 * share. A table turns itself into text and back, and the reader takes only lines that pass the
 * same limits the adder applies. The book holds a copy in memory. Adding a game goes through lock,
 * fresh read, merge and write, and only then replaces that copy, so places count what other games
 * recorded meanwhile. When the disk cannot be used, the score goes into the memory copy alone.
 * Messages for the player gather in a pending list until they are taken.
 */
#include "core/scores.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/state_file.h"

namespace {

// The blank at the end belongs to the mark: what follows it on the first line must be the bare
// version number.
constexpr std::string_view kMagic = "getorde-scores ";
// SplitFramedLines compares with the literal "end", so this text must stay equal to that one.
constexpr std::string_view kEnd = "end";
// Longer than any line this program writes; a longer line is damage, not data.
constexpr size_t kMaxLine = 64;
// How long a change waits for another game that holds the lock.
constexpr int kLockTries = 300;
// With 300 tries there are 299 waits of 10 ms between them, so a busy lock is given up after about
// 3 seconds.
constexpr unsigned kLockWaitMicros = 10000;

// The lists are indexed with size - 3, so this range and the length of Lists must change together.
bool ValidSize(int64_t n) {
  return n >= 3 && n <= 5;
}

// A decimal number of at most ten digits, nothing else; nullopt beyond `max`.
std::optional<int64_t> ParseNumber(std::string_view text, int64_t max) {
  // Ten digits are enough for 2147483647, the largest limit used here; the length check also
  // refuses long runs of leading zeros.
  if (text.size() > 10) return std::nullopt;
  return ParseDecimal(text, max);
}

// The length and the two dashes are checked first, so the substrings below are in range. The day
// is held against 31 whatever the month: 2026-02-31 passes, 2026-13-01 does not.
bool ValidDate(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  auto year = ParseNumber(d.substr(0, 4), 9999);
  auto month = ParseNumber(d.substr(5, 2), 12);
  auto day = ParseNumber(d.substr(8, 2), 31);
  return year && month && day && *year >= 1970 && *month >= 1 && *day >= 1;
}

// "size seconds moves date", single blanks between.
std::optional<TScore> ParseEntry(std::string_view line) {
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    size_t blank = line.find(' ');
    // The first three fields must be followed by a blank and the fourth must not. A fifth field is
    // refused here; a double blank makes an empty field, which no number parser takes.
    if ((blank == std::string_view::npos) != (i == 3)) return std::nullopt;
    fields[i] = line.substr(0, blank);
    line = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  }
  auto size = ParseNumber(fields[0], 5);
  auto seconds = ParseNumber(fields[1], INT32_MAX);
  auto moves = ParseNumber(fields[2], INT16_MAX);
  // These limits also make the narrowing casts below lossless: at most 5, INT32_MAX and INT16_MAX.
  if (!size || !ValidSize(*size) || !seconds || !moves || *moves < 1 || !ValidDate(fields[3]))
    return std::nullopt;
  return TScore{static_cast<int16_t>(*size), static_cast<int32_t>(*seconds),
                static_cast<int16_t>(*moves), std::string(fields[3])};
}

// Why the frame of a scores file is refused.
std::string DescribeFrame(const TFrameError& e) {
  std::string why;
  switch (e.Fault) {
    case TFrameFault::TooLarge:
      why = "te groot";
      break;
    case TFrameFault::CutShort:
      why = "onvolledig";
      break;
    case TFrameFault::NotThisKind:
      why = "geen bestand met beste tijden";
      break;
    case TFrameFault::NoVersion:
      why = "geen versie";
      break;
    case TFrameFault::Newer:
      why = "een nieuwere versie (" + std::to_string(e.Version) + ")";
      break;
    case TFrameFault::TooLong:
      why = "te lang";
      break;
    case TFrameFault::ControlChar:
      why = "een stuurteken";
      break;
    case TFrameFault::AfterEnd:
      why = "na het einde";
      break;
  }
  return e.Line > 0 ? "regel " + std::to_string(e.Line) + ": " + why : why;
}

}  // namespace

// A strict order, as upper_bound and stable_sort need. The date takes no part, so two games with
// equal time and moves count as equally good.
bool Better(const TScore& a, const TScore& b) {
  if (a.Seconds != b.Seconds) return a.Seconds < b.Seconds;
  return a.Moves < b.Moves;
}

const std::vector<TScore>& TScoreTable::For(int16_t size) const {
  // Static, because a reference to it is returned and must outlive the call.
  static const std::vector<TScore> kNone;
  return ValidSize(size) ? Lists[size - 3] : kNone;
}

int TScoreTable::Add(const TScore& score) {
  // Only what the reader takes back goes in, so that a written table is always readable.
  if (!ValidSize(score.Size) || score.Seconds < 0 || score.Moves < 1 || !ValidDate(score.Date))
    return 0;
  std::vector<TScore>& list = Lists[score.Size - 3];
  // The first entry that is worse than the new one. With times 12, 15, 15 and a new 15 at equal
  // moves this is the end, index 3, so the place is 4 and the older games stay ahead.
  auto at = std::upper_bound(list.begin(), list.end(), score, Better);
  int place = static_cast<int>(at - list.begin()) + 1;
  // A full list whose ten entries are all at least as good gives place 11 and is left untouched.
  if (place > kScoresPerSize) return 0;
  list.insert(at, score);
  if (list.size() > kScoresPerSize) list.resize(kScoresPerSize);
  return place;
}

bool TScoreTable::Empty() const {
  return std::all_of(Lists.begin(), Lists.end(), [](const auto& l) { return l.empty(); });
}

// Sizes go out in ascending order, the best game first within each. An empty table still gives its
// first line and "end", which Parse takes back.
std::string TScoreTable::Format() const {
  std::string text = std::string(kMagic) + std::to_string(kScoresVersion) + "\n";
  for (const auto& list : Lists)
    for (const TScore& s : list)
      text += std::to_string(s.Size) + ' ' + std::to_string(s.Seconds) + ' ' +
              std::to_string(s.Moves) + ' ' + s.Date + '\n';
  return text + std::string(kEnd) + "\n";
}

std::optional<TScoreTable> TScoreTable::Parse(std::string_view text, std::string* error) {
  TFrameError frameError;
  std::optional<TFramedLines> framed =
      SplitFramedLines(text, kMagic, kScoresVersion, kMaxScoresFileBytes, kMaxLine, &frameError);
  if (!framed) {
    if (error) *error = DescribeFrame(frameError);
    return std::nullopt;
  }
  TScoreTable table;
  for (size_t i = 0; i < framed->Lines.size(); ++i) {
    auto fail = [&](const std::string& why) -> std::optional<TScoreTable> {
      if (error) *error = "regel " + std::to_string(i + 2) + ": " + why;
      return std::nullopt;
    };
    std::optional<TScore> score = ParseEntry(framed->Lines[i]);
    if (!score) return fail("geen geldige tijd");
    std::vector<TScore>& list = table.Lists[score->Size - 3];
    if (list.size() == kScoresPerSize) return fail("meer dan tien tijden voor een bordgrootte");
    list.push_back(*score);
  }
  // The file need not be in order, for instance after editing by hand. A stable sort keeps equally
  // good games in file order, so writing and reading again does not swap them.
  for (auto& list : table.Lists) std::stable_sort(list.begin(), list.end(), Better);
  return table;
}

std::string LocalDate(std::time_t when) {
  std::tm tm{};
  localtime_r(&when, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string FormatScoreTime(int32_t seconds) {
  char text[32];
  int32_t s = std::max<int32_t>(seconds, 0);
  // 3599 gives "59:59" and 3600 gives "1:00:00"; 7325 gives "2:02:05".
  if (s < 3600)
    std::snprintf(text, sizeof text, "%02d:%02d", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
  return text;
}

std::string FormatScoreColumns(const TScore& score) {
  char text[64];
  // The widths are minimums: a time of 100 hours or more has nine characters and pushes the rest
  // one place to the right.
  std::snprintf(text, sizeof text, "%8s%6d %s", FormatScoreTime(score.Seconds).c_str(), score.Moves,
                score.Date.c_str());
  return text;
}

std::string RecordNews(int16_t size, int32_t seconds, int16_t moves, int place) {
  std::string board = std::to_string(size) + "x" + std::to_string(size);
  // A hex escape swallows the hex digits after it. N and p are none, so \x03 ends where it should;
  // text beginning with a digit or a to f would need its own literal.
  return "\x03Nieuw record !\r\r\x03" + board + " in " + FormatScoreTime(seconds) + " met " +
         std::to_string(moves) + (moves == 1 ? " stap" : " stappen") + ":\r\x03plaats " +
         std::to_string(place) + " van de beste tijden.";
}

TScoreBook::TScoreBook(std::string dir) : Dir(std::move(dir)) {}

std::string TScoreBook::Path() const {
  return Dir.empty() ? "" : Dir + "/scores";
}

// Has no answer for an empty Dir; Load and Add turn back before they ask for it.
std::string TScoreBook::LockPath() const {
  return Dir + "/scores.lock";
}

// The caller must hold the lock, since moving the file aside could otherwise take away a good file
// just written by another game.
bool TScoreBook::ReadLocked(TScoreTable* table) {
  std::string why;
  std::optional<std::string> bytes = ReadSmallFile(Path(), kMaxScoresFileBytes, &why);
  // ReadSmallFile leaves the cause in errno. Only a missing file counts as an empty table; any
  // other failure goes on to the move aside.
  if (!bytes && errno == ENOENT) {
    *table = TScoreTable();
    return true;
  }
  if (bytes) {
    if (std::optional<TScoreTable> read = TScoreTable::Parse(*bytes, &why)) {
      *table = std::move(*read);
      return true;
    }
  }
  // Not a whole table: it is kept for the player to look at, and a fresh one begins.
  std::string aside = KeepAside(Path(), &why);
  if (aside.empty()) {
    CannotKeep(why);
    return false;
  }
  Pending.push_back("Het bestand met de beste tijden was onleesbaar. Het is bewaard als " + aside +
                    "; er begint een nieuwe lijst.");
  *table = TScoreTable();
  return true;
}

void TScoreBook::CannotKeep(const std::string& why) {
  // The error is renewed at each failure, the note to the player is added only at the first.
  Error = why;
  if (ToldCannotKeep) return;
  ToldCannotKeep = true;
  Pending.push_back(Dir.empty() ? "De beste tijden kunnen niet worden bewaard: er is geen map voor."
                                : "De beste tijden kunnen niet worden bewaard in de map:\r" + Dir);
}

void TScoreBook::Load() {
  if (Dir.empty()) return;
  std::string why;
  // Reading without the lock is enough here: writers replace the file by rename, so this sees
  // either the old or the new file whole.
  std::optional<std::string> bytes = ReadSmallFile(Path(), kMaxScoresFileBytes, &why);
  if (!bytes && errno == ENOENT) return;
  if (bytes) {
    if (std::optional<TScoreTable> read = TScoreTable::Parse(*bytes, &why)) {
      Scores = std::move(*read);
      return;
    }
  }
  // The file is read once more under the lock, because another game may have replaced it or moved
  // it aside since the first read.
  TFileLock lock;
  if (lock.Take(LockPath(), kLockTries, kLockWaitMicros, &why) != TFileLock::TResult::Held)
    return CannotKeep(why);
  TScoreTable table;
  if (ReadLocked(&table)) Scores = std::move(table);
}

int TScoreBook::Add(int16_t size, int32_t seconds, int16_t moves) {
  TScore score{size, seconds, moves, LocalDate(Now())};
  // Stands when Dir is empty, for then MakeDirs is not called and sets no reason.
  std::string why = "geen map voor gegevens";
  if (Dir.empty() || !MakeDirs(Dir, &why)) {
    CannotKeep(why);
    return Scores.Add(score);
  }
  TFileLock lock;
  bool held = lock.Take(LockPath(), kLockTries, kLockWaitMicros, &why) == TFileLock::TResult::Held;
  TScoreTable table;
  if (!held || !ReadLocked(&table)) {
    // ReadLocked has reported its own failure already; only a lock that was not obtained is still
    // to be told.
    if (!held) CannotKeep(why);
    return Scores.Add(score);
  }
  int place = table.Add(score);
  // A game that is not among the best ten changes nothing on disk.
  if (place > 0 && !WriteFileAtomically(Path(), table.Format(), &why))
    CannotKeep(why);
  else
    Error.clear();
  // Also after a failed write, so that the player sees the new score in this run. The lock is held
  // until the function returns.
  Scores = std::move(table);
  return place;
}

std::vector<std::string> TScoreBook::TakeNotes() {
  return std::exchange(Pending, {});
}

std::optional<TScoreTable> ReadScoreFile(const std::string& path, std::string* error) {
  std::optional<std::string> bytes = ReadSmallFile(path, kMaxScoresFileBytes, error);
  if (!bytes) {
    // `error` has been filled by then as well, so the result and not the text tells whether
    // reading worked.
    if (errno == ENOENT) return TScoreTable();
    return std::nullopt;
  }
  return TScoreTable::Parse(*bytes, error);
}
