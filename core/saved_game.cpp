/*
 * Writes a game as lines of text, reads such text back strictly, and keeps it in a file that one
 * running game at a time may write. The text has a head line with the version, a line per key, a
 * check line over everything before it, and "end". Reading goes through the frame, the check line,
 * the keys and the values, and ends in CheckSavedGame, which Save also runs before it writes. In
 * the store, Claim settles Own, Load claims first and can still lose the ownership, and Save goes
 * by the result. Messages for the player wait in Pending until TakeNotes.
 */
#include "core/saved_game.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr std::string_view kMagic = "getorde-game ";
// The history line is the longest a valid file has.
constexpr size_t kMaxLine = 16 + kMaxSavedMoves;

// The order matters: kKeyNames is indexed by it, the settings come before kFirstGameKey, and the
// three display and solvability flags stand together so that ParseSavedGame can loop over them.
enum TKey {
  kSize,
  kMustSolve,
  kShowMoves,
  kShowTime,
  kStart,
  kBoard,
  kHistory,
  kRedo,
  kMoves,
  kTimeMs,
  kAssisted,
  kPermutation,
  kKeyCount
};
constexpr std::string_view kKeyNames[kKeyCount] = {
    "size",    "must-solve", "show-moves", "show-time", "start",    "board",
    "history", "redo",       "moves",      "time-ms",   "assisted", "permutation"};
// The first of the keys of a game in progress; those before it are the settings.
constexpr int kFirstGameKey = kStart;

std::string Line(int number, const std::string& why) {
  return "regel " + std::to_string(number) + ": " + why;
}

std::string DescribeFrame(const TFrameError& e) {
  std::string why;
  switch (e.Fault) {
    case TFrameFault::TooLarge:
      why = "het bestand is te groot";
      break;
    case TFrameFault::CutShort:
      why = "het bestand is afgebroken";
      break;
    case TFrameFault::NotThisKind:
      why = "het is geen opgeslagen spel";
      break;
    case TFrameFault::NoVersion:
      why = "er staat geen versie in";
      break;
    case TFrameFault::Newer:
      why = "het is van een nieuwere versie (" + std::to_string(e.Version) + ")";
      break;
    case TFrameFault::TooLong:
      why = "de regel is te lang";
      break;
    case TFrameFault::ControlChar:
      why = "er staat een stuurteken in";
      break;
    case TFrameFault::AfterEnd:
      why = "er staat tekst na het einde";
      break;
  }
  // A fault without a line number is told as it is, without the "regel" prefix.
  return e.Line > 0 ? Line(e.Line, why) : why;
}

std::optional<bool> ParseFlag(std::string_view text) {
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

// A number as the writer writes it: no leading zeros.
std::optional<int64_t> ParseCount(std::string_view text, int64_t max) {
  // "0" itself passes, "007" does not, so a number has one spelling.
  if (text.size() > 1 && text[0] == '0') return std::nullopt;
  return ParseDecimal(text, max);
}

// n * n values 0 ... n * n - 1, single blanks between, each once.
std::optional<TPuzzle> ParseBoard(std::string_view text, int16_t n) {
  std::array<int16_t, kMaxBoardSize * kMaxBoardSize> values{};
  const int count = n * n;
  for (int i = 0; i < count; ++i) {
    size_t blank = text.find(' ');
    // A blank must follow every value but the last: on a 3 x 3 board the first eight need one and
    // the ninth must have none. This refuses both too few and too many values.
    if ((blank == std::string_view::npos) != (i == count - 1)) return std::nullopt;
    auto value = ParseCount(text.substr(0, blank), count - 1);
    if (!value) return std::nullopt;
    values[i] = static_cast<int16_t>(*value);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  }
  TPuzzle puzzle(n);
  // The loop checks the range of the values; Assign finds the doubles.
  if (!puzzle.Assign(values.data(), count)) return std::nullopt;
  return puzzle;
}

std::optional<std::vector<TMove>> ParseMoves(std::string_view text) {
  // Tested before the reserve, so an overlong line costs no memory. An empty text is no error: it
  // gives an empty list.
  if (text.size() > kMaxSavedMoves) return std::nullopt;
  std::vector<TMove> moves;
  moves.reserve(text.size());
  for (char c : text) {
    TMove move = MoveFromLetter(c);
    if (move == mvNone) return std::nullopt;
    moves.push_back(move);
  }
  return moves;
}

std::string FormatBoard(const TPuzzle& p) {
  std::string text;
  for (int k = 1; k <= p.CellCount(); ++k) {
    if (k > 1) text += ' ';
    text += std::to_string(p.AtCell(k));
  }
  return text;
}

std::string FormatMoves(const std::vector<TMove>& moves) {
  std::string text;
  text.reserve(moves.size());
  for (TMove move : moves) text += MoveLetter(move);
  return text;
}

}  // namespace

bool CheckSavedGame(const TSavedGame& game, std::string* why) {
  // `why` may be null when the caller needs only the answer.
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    return false;
  };
  const int16_t n = game.Settings.BoardSize;
  if (n < 3 || n > kMaxBoardSize) return fail("het bord heeft geen geldige grootte");
  if (!game.Game) return true;
  const TSavedPlay& play = *game.Game;
  if (play.Start.Size() != n || play.Board.Size() != n)
    return fail("het bord past niet bij de grootte");
  if (play.History.size() + play.Redo.size() > kMaxSavedMoves) return fail("te veel zetten");
  // The negative test has to come first: cast to size_t, -1 would be a huge number and pass the
  // second test.
  if (play.Moves < 0 || static_cast<size_t>(play.Moves) < play.History.size())
    return fail("het aantal stappen is kleiner dan het aantal zetten");
  if (play.PlayMillis < 0 || play.PlayMillis > kMaxPlayMillis)
    return fail("de speeltijd is buiten bereik");
  // A start made by moves can always be solved; one that cannot was not made by this program.
  if (!play.FromPermutation && !play.Start.IsSolvable())
    return fail("de beginstand is niet op te lossen");
  // One board is replayed through both lists. After the history it must equal the saved board, and
  // from that same position the redo moves must be possible, so the comparison stands between the
  // two loops.
  TPuzzle board = play.Start;
  for (TMove move : play.History) {
    if (!board.Slide(move)) return fail("de gemaakte zetten kunnen niet");
  }
  if (!(board == play.Board)) return fail("de gemaakte zetten leiden niet tot de stand");
  for (TMove move : play.Redo) {
    if (!board.Slide(move)) return fail("de zetten om opnieuw te doen kunnen niet");
  }
  return true;
}

std::string FormatSavedGame(const TSavedGame& game) {
  const TSavedSettings& s = game.Settings;
  std::string text = std::string(kMagic) + std::to_string(kSavedGameVersion) + "\n";
  auto line = [&](TKey key, const std::string& value) {
    text += kKeyNames[key];
    // An empty list is written as the bare key, such as "history", because the parser refuses a
    // blank with nothing after it.
    if (!value.empty()) text += ' ' + value;
    text += '\n';
  };
  auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
  line(kSize, std::to_string(s.BoardSize));
  line(kMustSolve, flag(s.MustSolve));
  line(kShowMoves, flag(s.ShowMoves));
  line(kShowTime, flag(s.ShowTime));
  // A record without a game gets none of these eight lines; the parser accepts all of them or
  // none.
  if (const TSavedPlay* p = game.Game ? &*game.Game : nullptr) {
    line(kStart, FormatBoard(p->Start));
    line(kBoard, FormatBoard(p->Board));
    line(kHistory, FormatMoves(p->History));
    line(kRedo, FormatMoves(p->Redo));
    line(kMoves, std::to_string(p->Moves));
    line(kTimeMs, std::to_string(p->PlayMillis));
    line(kAssisted, flag(p->Assisted));
    line(kPermutation, flag(p->FromPermutation));
  }
  // The sum is taken over the text so far, head line included, before the check line is added.
  // "end" falls outside it.
  text += SavedGameCheckLine(text);
  return text + "end\n";
}

std::string SavedGameCheckLine(std::string_view before) {
  char hex[32];
  // Padded with zeros to 16 digits, so the line has a fixed length and can be compared as text.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fnv1a64(before)));
  return "check " + std::string(hex) + "\n";
}

std::optional<TSavedGame> ParseSavedGame(std::string_view text, std::string* why) {
  TFrameError frameError;
  std::optional<TFramedLines> framed =
      SplitFramedLines(text, kMagic, kSavedGameVersion, kMaxSavedGameBytes, kMaxLine, &frameError);
  auto fail = [&](const std::string& what) -> std::optional<TSavedGame> {
    if (why) *why = what;
    return std::nullopt;
  };
  if (!framed) return fail(DescribeFrame(frameError));
  // The check line is the last before "end" and covers everything before it.
  if (framed->Lines.empty()) return fail("\"check\" ontbreekt");
  std::string_view checkLine = framed->Lines.back();
  framed->Lines.pop_back();
  // The offset comes from subtracting pointers, which works only because the framed lines are
  // views into `text` and not copies.
  std::string_view before = text.substr(0, static_cast<size_t>(checkLine.data() - text.data()));
  // The whole line is built anew and compared, so a right sum in capital letters is refused too.
  // The start of the line then decides whether the file is called damaged or the check line
  // missing.
  if (std::string(checkLine) + "\n" != SavedGameCheckLine(before))
    return fail(checkLine.substr(0, 6) == "check " ? "het bestand is beschadigd"
                                                   : "\"check\" ontbreekt");

  // Each line's value by key, first only; the board size is needed to read the boards, so
  // the values are read once every line is known.
  std::array<std::optional<std::string_view>, kKeyCount> values;
  std::array<int, kKeyCount> lineOf{};
  for (size_t i = 0; i < framed->Lines.size(); ++i) {
    const int number = static_cast<int>(i) + 2;
    std::string_view line = framed->Lines[i];
    size_t blank = line.find(' ');
    // Without a blank the position is npos, and substr then takes the whole line as the name.
    std::string_view name = line.substr(0, blank);
    std::string_view value = blank == std::string_view::npos ? "" : line.substr(blank + 1);
    // A blank is written only before a value: "history" alone is an empty list.
    if (blank != std::string_view::npos && value.empty())
      return fail(Line(number, "een spatie aan het eind"));
    int key = 0;
    while (key < kKeyCount && kKeyNames[key] != name) ++key;
    if (key == kKeyCount) return fail(Line(number, "een onbekend woord"));
    // A key with an empty value counts as present, so a second bare "history" is caught here as
    // well.
    if (values[key]) return fail(Line(number, "\"" + std::string(name) + "\" staat er twee keer"));
    values[key] = value;
    lineOf[key] = number;
  }

  TSavedGame game;
  auto missing = [&](int key) { return fail("\"" + std::string(kKeyNames[key]) + "\" ontbreekt"); };
  auto bad = [&](int key) { return fail(Line(lineOf[key], "een ongeldige waarde")); };
  for (int key = 0; key < kFirstGameKey; ++key) {
    if (!values[key]) return missing(key);
  }
  auto size = ParseCount(*values[kSize], kMaxBoardSize);
  // ParseCount guards only the upper limit. The size is read before the boards, which need it to
  // know how many values to expect.
  if (!size || *size < 3) return bad(kSize);
  game.Settings.BoardSize = static_cast<int16_t>(*size);
  // In the order of the keys from kMustSolve to kShowTime: kShowMoves lies one further, so it
  // fills the second entry.
  bool* flags[] = {&game.Settings.MustSolve, &game.Settings.ShowMoves, &game.Settings.ShowTime};
  for (int key = kMustSolve; key <= kShowTime; ++key) {
    auto flag = ParseFlag(*values[key]);
    if (!flag) return bad(key);
    *flags[key - kMustSolve] = *flag;
  }

  int present = 0;
  // Each key found adds 1. Zero means settings only; with one to seven of the eight, the loop
  // below names the first that is missing.
  for (int key = kFirstGameKey; key < kKeyCount; ++key) present += values[key].has_value();
  if (present == 0) return game;
  for (int key = kFirstGameKey; key < kKeyCount; ++key) {
    if (!values[key]) return missing(key);
  }
  TSavedPlay play;
  auto start = ParseBoard(*values[kStart], game.Settings.BoardSize);
  if (!start) return bad(kStart);
  auto board = ParseBoard(*values[kBoard], game.Settings.BoardSize);
  if (!board) return bad(kBoard);
  play.Start = *start;
  play.Board = *board;
  auto history = ParseMoves(*values[kHistory]);
  if (!history) return bad(kHistory);
  auto redo = ParseMoves(*values[kRedo]);
  if (!redo) return bad(kRedo);
  play.History = std::move(*history);
  play.Redo = std::move(*redo);
  auto moves = ParseCount(*values[kMoves], INT32_MAX);
  if (!moves) return bad(kMoves);
  play.Moves = static_cast<int32_t>(*moves);
  auto millis = ParseCount(*values[kTimeMs], kMaxPlayMillis);
  if (!millis) return bad(kTimeMs);
  play.PlayMillis = *millis;
  auto assisted = ParseFlag(*values[kAssisted]);
  if (!assisted) return bad(kAssisted);
  play.Assisted = *assisted;
  auto permutation = ParseFlag(*values[kPermutation]);
  if (!permutation) return bad(kPermutation);
  play.FromPermutation = *permutation;
  game.Game = std::move(play);
  std::string wrong;
  // Values that are valid one by one can still disagree, such as a history that does not lead to
  // the saved board.
  if (!CheckSavedGame(game, &wrong)) return fail(wrong);
  return game;
}

TGameStore::TGameStore(std::string dir) : Dir(std::move(dir)) {}

std::string TGameStore::Path() const {
  return Dir.empty() ? "" : Dir + "/game";
}

void TGameStore::CannotKeep(const std::string& why) {
  // The newest reason is kept on every call, while the note for the player is added just once in
  // the life of the store.
  Error = why;
  if (ToldCannotKeep) return;
  ToldCannotKeep = true;
  Pending.push_back(Dir.empty() ? "Het spel kan niet worden bewaard: er is geen map voor."
                                : "Het spel kan niet worden bewaard in de map:\r" + Dir);
}

TGameStore::TOwnership TGameStore::Claim() {
  // The first call decides; later ones return what Own holds by then, which Load may have lowered
  // to CannotKeep.
  if (Claimed) return Own;
  Claimed = true;
  // This text remains when Dir is empty, since MakeDirs is then not called.
  std::string why = "no state folder";
  if (Dir.empty() || !MakeDirs(Dir, &why)) {
    CannotKeep(why);
    return Own = TOwnership::CannotKeep;
  }
  // One try, no wait: the other game holds the lock for as long as it runs.
  switch (Lock.Take(Dir + "/game.lock", 1, 0, &why)) {
    case TFileLock::TResult::Held:
      return Own = TOwnership::Owner;
    case TFileLock::TResult::Busy:
      Error = why;
      Pending.push_back("Er speelt al een ander spel; dit spel wordt niet bewaard.");
      return Own = TOwnership::OtherOwner;
    case TFileLock::TResult::Failed:
      break;
  }
  CannotKeep(why);
  return Own = TOwnership::CannotKeep;
}

TGameStore::TLoad TGameStore::Load() {
  // The result is not needed here: a game that does not own the file may still read it, and Own is
  // looked at further down.
  Claim();
  TLoad result;
  if (Dir.empty()) return result;
  std::string why;
  // A symbolic link is refused: the file written in its place would not be what was read.
  struct stat st;
  // lstat looks at the link itself, where stat would follow it. When it fails, as for a file that
  // does not exist, the read below deals with it.
  bool link = lstat(Path().c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  std::optional<std::string> bytes;
  if (!link) {
    // The branches below tell the causes apart by the errno of this call, so nothing that could
    // change errno may be put between. A file that does not exist is an ordinary first start and
    // gives no reason or note.
    bytes = ReadSmallFile(Path(), kMaxSavedGameBytes, &why);
    if (!bytes && errno == ENOENT) return result;
  }
  if (link) {
    result.Reason = "het is een symbolische koppeling";
  } else if (bytes) {
    if (std::optional<TSavedGame> game = ParseSavedGame(*bytes, &why)) {
      result.State = TLoadState::Loaded;
      result.Game = std::move(game);
      // Remembering the bytes lets a Save of the same game skip the write. They can be moved,
      // since the parsed game holds no views into them.
      if (Own == TOwnership::Owner) Written = std::move(*bytes);
      return result;
    }
    result.Reason = why;
  } else if (errno == EINVAL) {
    result.Reason = "het is geen gewoon bestand";
  } else if (errno == EFBIG) {
    result.Reason = "het bestand is te groot";
  } else {
    result.Reason = std::string("het kan niet worden gelezen (") + std::strerror(errno) + ")";
  }
  result.State = TLoadState::Unreadable;
  // Only the owner moves it: another game may be writing it right now.
  if (Own != TOwnership::Owner) return result;
  // `why` is used anew for the move; the cause of the failed read is already in result.Reason.
  std::string aside = KeepAside(Path(), &why);
  if (aside.empty()) {
    // It can neither be read nor moved, so it must not be written over either.
    Own = TOwnership::CannotKeep;
    CannotKeep(why);
    return result;
  }
  result.State = TLoadState::KeptAside;
  result.KeptAs = aside;
  Pending.push_back("Het opgeslagen spel was onleesbaar (" + result.Reason +
                    "). Het is bewaard als " + aside + "; er begint een nieuw spel.");
  return result;
}

TGameStore::TSaveResult TGameStore::Save(const TSavedGame& game) {
  // Save does not claim by itself, so Claim or Load has to come first.
  if (Own != TOwnership::Owner) return TSaveResult::NotOwner;
  std::string why;
  // Checked before the write, so a record that the parser would refuse does not replace a good
  // file.
  if (!CheckSavedGame(game, &why)) {
    CannotKeep(why);
    return TSaveResult::Failed;
  }
  std::string text = FormatSavedGame(game);
  if (text == Written) return TSaveResult::Unchanged;
  if (!WriteFileAtomically(Path(), text, &why)) {
    // The folder may have been removed since the claim: make it once more and try again.
    if (!MakeDirs(Dir, nullptr) || !WriteFileAtomically(Path(), text, &why)) {
      CannotKeep(why);
      return TSaveResult::Failed;
    }
  }
  // Reached only after a successful write. A failed one leaves Written as it was, so the next Save
  // of the same game tries again.
  Error.clear();
  Written = std::move(text);
  return TSaveResult::Saved;
}

std::vector<std::string> TGameStore::TakeNotes() {
  // Leaves Pending empty, so a note is handed out once.
  return std::exchange(Pending, {});
}
