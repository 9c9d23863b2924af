// The saved game: its text format read back field for field, the strict reader that refuses
// every damaged file, and the store that owns the file, moves a bad one aside and writes by
// temporary file and rename, also with other games running at once.
#include "core/saved_game.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/puzzle.h"
#include "core/state_file.h"
#include "support/temp_dir.h"

namespace {

// Each letter names the way a tile slides, so the blank goes the other way. From the ordered 3x3
// board, whose last row is 7 8 0, "RR" slides 8 and then 7 to the right and leaves 0 7 8, the
// start row that IsTheDocumentedText expects.
std::vector<TMove> Moves(const std::string& letters) {
  std::vector<TMove> moves;
  for (char c : letters) moves.push_back(MoveFromLetter(c));
  return moves;
}

// A game of size n from `start` (the ordered board mixed by `mix` when empty), in which
// `made` were played and the last `undone` of them taken back, as the game window does.
TSavedPlay Play(int16_t n, const std::string& mix, const std::string& made, size_t undone,
                int32_t extraCount = 0) {
  // Example: Play(3, "RR", "LL", 1) starts with last row 0 7 8, plays to 7 8 0 and takes one step
  // back to 7 0 8. History is then L, Redo is L and Moves is 3. `undone` may not exceed the number
  // of letters in `made`, because the indexes below count back from the end of that list.
  TSavedPlay play;
  play.Start = TPuzzle(n);
  // A slide the board refuses fails the test here, so a mistyped letter string shows up where the
  // record is built and not later as a puzzling refusal by the checker.
  for (TMove m : Moves(mix)) EXPECT_TRUE(play.Start.Slide(m));
  play.Board = play.Start;
  std::vector<TMove> all = Moves(made);
  for (TMove m : all) EXPECT_TRUE(play.Board.Slide(m));
  // Taking back runs from the newest move to the oldest, each by its opposite. In any other order
  // the slides could be illegal or end on a board that History does not lead to.
  for (size_t i = 0; i < undone; ++i)
    EXPECT_TRUE(play.Board.Slide(Opposite(all[all.size() - 1 - i])));
  play.History.assign(all.begin(), all.end() - static_cast<long>(undone));
  // Redo keeps the moves in the order they were played, so its first element is the next one to
  // play again. "RRUL" with two undone gives History RR and Redo UL.
  play.Redo.assign(all.end() - static_cast<long>(undone), all.end());
  // Taking a move back counts as a step too: four moves with two undone make 6. `extraCount` adds
  // steps that are in neither list, which is allowed because the count may be higher than the
  // history is long, but never lower.
  play.Moves = static_cast<int32_t>(all.size() + undone) + extraCount;
  return play;
}

// `count` random legal moves from the ordered board of size n.
std::string RandomWalk(int16_t n, size_t count, unsigned seed) {
  // The standard fixes the output of mt19937 for a given seed, so the same arguments give the same
  // walk on every run and a failure can be repeated.
  std::mt19937 random(seed);
  TPuzzle p(n);
  std::string letters;
  while (letters.size() < count) {
    TMove m = static_cast<TMove>(random() % 4);
    // Slide refuses a move that would leave the board, and such a draw is dropped without a
    // letter. The loop therefore runs more often than `count`, but the result has exactly `count`
    // letters, all legal in sequence from the ordered board.
    if (p.Slide(m)) letters += MoveLetter(m);
  }
  return letters;
}

TSavedGame Game(TSavedSettings settings, std::optional<TSavedPlay> play) {
  return TSavedGame{settings, std::move(play)};
}

// `game` (which holds a play) played on for `ms` more.
TSavedGame Later(const TSavedGame& game, int64_t ms) {
  // Works on a copy, so the caller's record stays as it was. value() throws when there is no play.
  // Since only the time grows, the result differs from `game` for any `ms` above zero yet still
  // fits its own board and history.
  TSavedPlay play = game.Game.value();
  play.PlayMillis += ms;
  return Game(game.Settings, std::move(play));
}

// The records every format test reads back.
std::vector<std::pair<std::string, TSavedGame>> Records() {
  // Each record must pass CheckSavedGame, since ReadsBackEveryField asserts that first.
  // RefusesEveryCutAndEveryBitFlip also uses those whose text is under 1000 bytes, so a new short
  // record is put through the damage test as well.
  std::vector<std::pair<std::string, TSavedGame>> records;
  records.push_back({"settings only", Game({4, true, true, true}, std::nullopt)});
  records.push_back({"3x3 options off", Game({3, false, false, false}, std::nullopt)});
  records.push_back({"5x5 time only", Game({5, true, false, true}, std::nullopt)});
  records.push_back({"fresh 3x3", Game({3, true, true, false}, Play(3, "RRDD", "", 0))});
  TSavedPlay redo = Play(4, "RRRDDDLLUU", "RRUL", 2);
  redo.PlayMillis = 61250;
  records.push_back({"4x4 with redo", Game({4, true, true, true}, redo)});
  // The mix RD is undone by UL, so the board ends in order while the history still holds two
  // moves. The count is 2 + 0 + 5 = 7, more than the history explains.
  TSavedPlay helped = Play(4, "RD", "UL", 0, 5);
  helped.Assisted = true;
  helped.PlayMillis = 999;
  records.push_back({"assisted, solved", Game({4, true, false, true}, helped)});
  // A permutation that cannot be solved: a start the shuffle never makes.
  TSavedPlay permuted;
  permuted.Start = TPuzzle(5);
  std::vector<int16_t> values(25);
  for (int k = 1; k < 25; ++k) values[k - 1] = static_cast<int16_t>(k);
  // One swap of two tiles with the blank in its home corner is an odd permutation, which no row of
  // slides can reach from the ordered board. Only FromPermutation, set below, makes such a start
  // acceptable; without it the checker answers "niet op te lossen".
  std::swap(values[0], values[1]);
  values[24] = 0;
  permuted.Start.Assign(values.data(), 25);
  permuted.Board = permuted.Start;
  for (TMove m : Moves("RRD")) EXPECT_TRUE(permuted.Board.Slide(m));
  permuted.History = Moves("RRD");
  permuted.Moves = 3;
  permuted.FromPermutation = true;
  records.push_back({"5x5 permutation", Game({5, false, true, true}, permuted)});
  TSavedPlay largest = Play(3, "RD", "", 0);
  // The history is empty here, so this also shows that the count has no upper bound tied to the
  // number of moves in the file.
  largest.Moves = INT32_MAX;
  largest.PlayMillis = kMaxPlayMillis;
  records.push_back({"largest numbers", Game({3, true, true, true}, largest)});
  // As many moves as a file holds, the longest lines a file has.
  std::string walk = RandomWalk(5, kMaxSavedMoves, 7);
  // Nothing is undone in this record, so the whole walk is in the history line. In the next record
  // all of it is undone: the board is back at its start, the redo line is full and the count is
  // twice kMaxSavedMoves.
  records.push_back({"longest history", Game({5, true, true, true}, Play(5, "", walk, 0))});
  records.push_back(
      {"longest redo", Game({5, true, true, true}, Play(5, "", walk, kMaxSavedMoves))});
  return records;
}

// Pins the exact bytes. A round trip alone would not notice a change made to writer and reader
// alike, though it would make files already on players' disks unreadable.
TEST(SavedGameFormat, IsTheDocumentedText) {
  // Two moves to the left from the start, the second taken back.
  TSavedGame game = Game({3, true, true, false}, Play(3, "RR", "LL", 1));
  game.Game->PlayMillis = 61250;
  EXPECT_EQ(FormatSavedGame(game),
            "getorde-game 1\n"
            "size 3\n"
            "must-solve 1\n"
            "show-moves 1\n"
            "show-time 0\n"
            "start 1 2 3 4 5 6 0 7 8\n"
            "board 1 2 3 4 5 6 7 0 8\n"
            "history L\n"
            "redo L\n"
            "moves 3\n"
            "time-ms 61250\n"
            "assisted 0\n"
            "permutation 0\n"
            "check 901586151f295546\n"
            "end\n");
  // The check of a single letter is pinned separately, so a change in how the check is calculated
  // can be told apart from a change in the lines it covers.
  EXPECT_EQ(SavedGameCheckLine("x"), "check af63f54c86021707\n");
}

TEST(SavedGameFormat, ReadsBackEveryField) {
  for (const auto& [name, game] : Records()) {
    SCOPED_TRACE(name);
    std::string why;
    // Asserted before formatting, so that a record built wrongly is reported with the checker's
    // reason and not as a fault of the reader.
    ASSERT_TRUE(CheckSavedGame(game, &why)) << why;
    std::string text = FormatSavedGame(game);
    // The records with the longest history and the longest redo must stay within this limit too,
    // since the reader refuses anything larger. Raising kMaxSavedMoves may therefore mean raising
    // kMaxSavedGameBytes.
    EXPECT_LE(text.size(), kMaxSavedGameBytes);
    std::optional<TSavedGame> back = ParseSavedGame(text, &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(*back, game);
    EXPECT_EQ(back->Game.has_value(), game.Game.has_value());
    if (game.Game) {
      EXPECT_EQ(back->Game->Redo.size(), game.Game->Redo.size());
      EXPECT_EQ(back->Game->Solved(), game.Game->Board.IsSolved());
    }
  }
}

TEST(SavedGameFormat, ANewRecordHoldsTheDefaultSettingsAndNoGame) {
  TSavedGame game;
  EXPECT_EQ(game.Settings, (TSavedSettings{4, true, true, true}));
  EXPECT_FALSE(game.Game);
}

TEST(SavedGameFormat, SolvedIsTheBoardInOrder) {
  // UL takes back the mix RD and puts the blank in its corner again. With only U, as on the next
  // line, the blank is still one column short.
  EXPECT_TRUE(Play(4, "RD", "UL", 0).Solved());
  EXPECT_FALSE(Play(4, "RD", "U", 0).Solved());
}

// The checker and the reader must refuse the same records. FormatSavedGame itself writes a bad
// record without complaint, so a caller has to ask CheckSavedGame before writing, or a game could
// be saved that can never be loaded.
TEST(SavedGameFormat, TheWriterTakesOnlyWhatTheReaderTakesBack) {
  struct Case {
    std::string name;
    TSavedGame game;
    std::string why;
  };
  auto with = [](auto change) {
    // Every case starts from the same valid record: history L, redo U, count 3. Each change should
    // break one rule only, so that the expected reason cannot come from another check.
    TSavedGame g = Game({4, true, true, true}, Play(4, "RRDD", "LU", 1));
    change(g);
    return g;
  };
  std::vector<Case> cases = {
      {"size 6", with([](TSavedGame& g) { g.Settings.BoardSize = 6; }), "grootte"},
      {"size 2", with([](TSavedGame& g) { g.Settings.BoardSize = 2; }), "grootte"},
      {"boards of another size", with([](TSavedGame& g) { g.Settings.BoardSize = 3; }),
       "past niet"},
      {"count below the history", with([](TSavedGame& g) {
         // The history holds one move, so the count becomes 0, the largest value that is still too
         // low.
         g.Game->Moves = static_cast<int32_t>(g.Game->History.size()) - 1;
       }),
       "aantal stappen"},
      {"negative count", with([](TSavedGame& g) { g.Game->Moves = -1; }), "aantal stappen"},
      {"negative time", with([](TSavedGame& g) { g.Game->PlayMillis = -1; }), "speeltijd"},
      {"time beyond the clock",
       with([](TSavedGame& g) { g.Game->PlayMillis = kMaxPlayMillis + 1; }), "speeltijd"},
      {"an illegal move", with([](TSavedGame& g) {
         // The blank stands in the second column of the start, so the first of four moves to the
         // right is legal and the second is not. The count is raised along with the history, or
         // the refusal would be about the number of steps.
         g.Game->History.insert(g.Game->History.begin(), 4, mvRight);
         g.Game->Moves += 4;
       }),
       "kunnen niet"},
      {"board not the history's", with([](TSavedGame& g) { g.Game->History.push_back(mvUp); }),
       "leiden niet"},
      {"redo not legal", with([](TSavedGame& g) { g.Game->Redo.assign(4, mvRight); }), "opnieuw"},
      {"too many moves", with([](TSavedGame& g) { g.Game->Redo.assign(kMaxSavedMoves, mvUp); }),
       "te veel"},
      {"unsolvable start from moves", with([](TSavedGame& g) {
         // Tiles 1 and 2 are swapped while the permutation flag stays off. Board follows the start
         // and both move lists are emptied, so every other rule still holds and only solvability
         // is left to refuse.
         int16_t v[16] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};
         g.Game->Start.Assign(v, 16);
         g.Game->Board = g.Game->Start;
         g.Game->History.clear();
         g.Game->Redo.clear();
       }),
       "niet op te lossen"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(CheckSavedGame(c.game, &why)) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    // The text is written from the same bad record, so its check line is correct and the refusal
    // has to come from the rules on the contents.
    EXPECT_FALSE(ParseSavedGame(FormatSavedGame(c.game), &why)) << c.name;
  }
}

// The text of a file with `lines` as its data lines, checked and ended as the writer does.
std::string Sealed(const std::string& lines) {
  // The check covers the header line and all data lines, but not itself or "end". Because it is
  // calculated over lines that are already damaged, a test file gets past the check and reaches
  // the rule it is meant for.
  std::string body = "getorde-game 1\n" + lines;
  return body + SavedGameCheckLine(body) + "end\n";
}

const std::string kSettings = "size 3\nmust-solve 1\nshow-moves 1\nshow-time 1\n";
const std::string kPlay =
    "start 1 2 3 4 5 6 0 7 8\nboard 1 2 3 4 5 6 7 0 8\nhistory L\nredo L\nmoves 3\n"
    "time-ms 10\nassisted 0\npermutation 0\n";

// The damage tests below change one thing in these texts. If the texts themselves were refused,
// those tests would pass without proving anything.
TEST(SavedGameFormat, TheSealedTestFilesAreValid) {
  std::string why;
  EXPECT_TRUE(ParseSavedGame(Sealed(kSettings), &why)) << why;
  std::optional<TSavedGame> game = ParseSavedGame(Sealed(kSettings + kPlay), &why);
  ASSERT_TRUE(game) << why;
  EXPECT_EQ(game->Game->Moves, 3);
  // The lines in another order are the same file.
  EXPECT_EQ(
      ParseSavedGame(Sealed(kPlay + "show-time 1\nshow-moves 1\nmust-solve 1\nsize 3\n"), &why),
      game);
}

// Changes the first occurrence only. Text that is not found fails the test, since a case that
// damaged nothing would otherwise look like a reader that accepts damage.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(SavedGameFormat, RefusesEveryDamagedFileWithAReason) {
  const std::string all = kSettings + kPlay;
  // Cases that change a text inside Sealed test the rules on lines and values; those that change
  // the sealed result test the frame and the check. Some hold two faults and so fix the order of
  // judging: size comes before the missing end, and a newer version and an overlong line come
  // before the check. A file from a newer version is thus called newer and not damaged.
  struct Case {
    std::string name, text, why;
  } cases[] = {
      {"empty", "", "afgebroken"},
      {"no end", Replace(Sealed(all), "end\n", ""), "afgebroken"},
      {"no newline at the end", Replace(Sealed(all), "end\n", "end"), "afgebroken"},
      {"another file", "getorde-scores 1\nend\n", "geen opgeslagen spel"},
      {"no version", "getorde-game x\nend\n", "geen versie"},
      {"newer version", Replace(Sealed(all), "game 1", "game 2"), "nieuwere versie (2)"},
      {"too large", std::string(kMaxSavedGameBytes + 1, 'x'), "te groot"},
      {"line too long",
       "getorde-game 1\nhistory " + std::string(kMaxSavedMoves + 9, 'L') + "\nend\n",
       "regel 2: de regel is te lang"},
      {"after the end", Sealed(all) + "size 3\n", "na het einde"},
      {"no check", "getorde-game 1\n" + all + "end\n", "\"check\" ontbreekt"},
      {"nothing but the frame", "getorde-game 1\nend\n", "\"check\" ontbreekt"},
      {"check of another text", Replace(Sealed(all), "time-ms 10", "time-ms 11"), "beschadigd"},
      {"a tab", Sealed(Replace(all, "size 3", "size\t3")), "stuurteken"},
      {"carriage return", Sealed(Replace(all, "size 3\n", "size 3\r\n")), "stuurteken"},
      {"NUL", Sealed(Replace(all, "moves 3", std::string("moves 3\0", 8))), "stuurteken"},
      {"escape", Sealed(Replace(all, "moves 3", "moves \x1b[3")), "stuurteken"},
      {"DEL", Sealed(Replace(all, "moves 3", "moves 3\x7f")), "stuurteken"},
      {"unknown keyword", Sealed(all + "colour 1\n"), "regel 14: een onbekend woord"},
      {"empty line", Sealed(all + "\n"), "onbekend woord"},
      {"duplicate", Sealed(all + "size 3\n"), "\"size\" staat er twee keer"},
      {"duplicate game key", Sealed(all + "redo L\n"), "\"redo\" staat er twee keer"},
      {"a setting missing", Sealed(Replace(all, "show-time 1\n", "")), "\"show-time\" ontbreekt"},
      {"part of a game", Sealed(kSettings + "moves 3\n"), "\"start\" ontbreekt"},
      {"a game key missing", Sealed(Replace(all, "assisted 0\n", "")), "\"assisted\" ontbreekt"},
      {"trailing blank", Sealed(Replace(all, "moves 3", "moves 3 ")),
       "regel 10: een ongeldige waarde"},
      {"empty value", Sealed(Replace(all, "moves 3", "moves ")), "spatie aan het eind"},
      {"two blanks", Sealed(Replace(all, "moves 3", "moves  3")), "regel 10: een ongeldige waarde"},
      {"size 6", Sealed(Replace(all, "size 3", "size 6")), "regel 2: een ongeldige waarde"},
      {"size 2", Sealed(Replace(all, "size 3", "size 2")), "regel 2"},
      {"flag 2", Sealed(Replace(all, "must-solve 1", "must-solve 2")), "regel 3"},
      {"flag yes", Sealed(Replace(all, "show-moves 1", "show-moves yes")), "regel 4"},
      {"game flag 01", Sealed(Replace(all, "assisted 0", "assisted 01")), "regel 12"},
      {"huge count", Sealed(Replace(all, "moves 3", "moves 99999999999999999999")), "regel 10"},
      {"count beyond 32 bits", Sealed(Replace(all, "moves 3", "moves 2147483648")), "regel 10"},
      {"negative count", Sealed(Replace(all, "moves 3", "moves -3")), "regel 10"},
      {"leading zero", Sealed(Replace(all, "moves 3", "moves 03")), "regel 10"},
      {"huge time", Sealed(Replace(all, "time-ms 10", "time-ms 9999999999999999999")), "regel 11"},
      {"time beyond the clock", Sealed(Replace(all, "time-ms 10", "time-ms 2147483647001")),
       "regel 11"},
      {"count below the history", Sealed(Replace(all, "moves 3", "moves 0")), "aantal stappen"},
      {"a value twice", Sealed(Replace(all, "start 1 2 3 4 5 6 0 7 8", "start 1 2 3 4 5 6 0 7 7")),
       "regel 6"},
      {"a value too large",
       Sealed(Replace(all, "start 1 2 3 4 5 6 0 7 8", "start 1 2 3 4 5 6 0 7 9")), "regel 6"},
      {"a value too few", Sealed(Replace(all, "board 1 2 3 4 5 6 7 0 8", "board 1 2 3 4 5 6 7 0")),
       "regel 7"},
      {"a value too many",
       Sealed(Replace(all, "board 1 2 3 4 5 6 7 0 8", "board 1 2 3 4 5 6 7 0 8 9")), "regel 7"},
      {"a board of 4x4 on 3x3",
       Sealed(
           Replace(all, "board 1 2 3 4 5 6 7 0 8", "board 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 0")),
       "regel 7"},
      {"a move letter", Sealed(Replace(all, "history L", "history l")), "regel 8"},
      {"a redo letter", Sealed(Replace(all, "redo L", "redo X")), "regel 9"},
      {"empty history with a blank", Sealed(Replace(all, "history L", "history ")),
       "spatie aan het eind"},
      {"board not the history's", Sealed(Replace(all, "history L", "history")), "leiden niet"},
      {"history off the board", Sealed(Replace(all, "history L", "history RRR")), "kunnen niet"},
      {"redo off the board", Sealed(Replace(all, "redo L", "redo RR")), "opnieuw"},
      {"unsolvable start from moves",
       Sealed(Replace(Replace(all, "start 1 2 3 4 5 6 0 7 8", "start 2 1 3 4 5 6 0 7 8"),
                      "board 1 2 3 4 5 6 7 0 8", "board 2 1 3 4 5 6 7 0 8")),
       "niet op te lossen"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseSavedGame(c.text, &why)) << c.name;
    // Only a part of the reason is compared, so the wording around it may change. The refusal must
    // still be for the expected rule and not for some earlier one.
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

// Here the reasons are compared in full. A fault in the file as a whole has no "regel" in front,
// while a fault tied to a line begins with its number, counted from 1.
TEST(SavedGameFormat, AFaultOfTheWholeFileNamesNoLine) {
  std::string why;
  EXPECT_FALSE(ParseSavedGame("", &why));
  EXPECT_EQ(why, "het bestand is afgebroken");
  EXPECT_FALSE(ParseSavedGame(std::string(kMaxSavedGameBytes + 1, '\n'), &why));
  EXPECT_EQ(why, "het bestand is te groot");
  EXPECT_FALSE(ParseSavedGame("getorde-game 2\nend\n", &why));
  EXPECT_EQ(why, "regel 1: het is van een nieuwere versie (2)");
}

TEST(SavedGameFormat, RefusesEveryCutAndEveryBitFlip) {
  std::vector<std::string> texts = {Sealed(kSettings), Sealed(kSettings + kPlay)};
  for (const auto& [name, game] : Records()) {
    // A text of n bytes costs n readings for the cuts and 8n for the flips, so 250 bytes take
    // 2250. The records with thousands of moves would make this far too slow.
    if (FormatSavedGame(game).size() < 1000) texts.push_back(FormatSavedGame(game));
  }
  std::string why;
  for (const std::string& text : texts) {
    // The undamaged text must be accepted first; otherwise every refusal below would pass for the
    // wrong reason.
    ASSERT_TRUE(ParseSavedGame(text, &why)) << why;
    for (size_t cut = 0; cut < text.size(); ++cut)
      EXPECT_FALSE(ParseSavedGame(text.substr(0, cut), &why)) << cut << " of\n" << text;
    for (size_t at = 0; at < text.size(); ++at) {
      for (int bit = 0; bit < 8; ++bit) {
        std::string flipped = text;
        // The flips reach the check line and "end" as well. Flipping bit 5 turns a hexadecimal "a"
        // into "A", so the reader must insist on the exact letters the writer uses and not merely
        // on the same number.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << bit));
        EXPECT_FALSE(ParseSavedGame(flipped, &why)) << "byte " << at << " bit " << bit << "\n"
                                                    << flipped;
      }
    }
  }
}

// Dir() lies one level below the temporary folder and is not made here, so a test can see whether
// the store makes it. Tests that plant a file first have to call MakeDirs themselves.
class GameStore : public ::testing::Test {
 protected:
  std::string Dir() const { return Home.Path + "/getorde"; }
  std::string File() const { return Dir() + "/game"; }
  // The names in the folder apart from the file and its lock.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const std::string& n : Names(Dir()))
      if (n != "game" && n != "game.lock") names.push_back(n);
    return names;
  }
  TempDir Home;
  // History RD, redo L and a count of 4: three moves made and one taken back.
  const TSavedGame Sample = Game({4, true, false, true}, Play(4, "RRDDLURD", "RDL", 1));
};

TEST_F(GameStore, NothingSavedIsMissingAndTheFolderIsMade) {
  TGameStore store(Dir());
  EXPECT_EQ(store.Path(), File());
  // Load is called without Claim, and the store is the owner afterwards: loading makes the claim
  // itself. Only the lock file appears, because a missing game is not replaced by an empty one.
  TGameStore::TLoad load = store.Load();
  EXPECT_EQ(load.State, TGameStore::TLoadState::Missing);
  EXPECT_FALSE(load.Game);
  EXPECT_EQ(store.Ownership(), TGameStore::TOwnership::Owner);
  EXPECT_EQ(Names(Dir()), std::vector<std::string>{"game.lock"});
  struct stat st;
  ASSERT_EQ(stat(Dir().c_str(), &st), 0);
  // The folder is open to its user alone. The mask drops the bits for the file type, which st_mode
  // also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(store.TakeNotes().empty());
}

TEST_F(GameStore, SavesAndLoadsTheGameAndSkipsWhatIsOnDiskAlready) {
  {
    // The block ends this store before `next` opens the same folder. Two living stores on one
    // folder would be an owner and a game that may not save.
    TGameStore store(Dir());
    ASSERT_EQ(store.Claim(), TGameStore::TOwnership::Owner);
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved);
    EXPECT_EQ(ReadText(File()), FormatSavedGame(Sample));
    // The same game again writes nothing: not even the time of the file changes.
    struct stat before, after;
    ASSERT_EQ(stat(File().c_str(), &before), 0);
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::Unchanged);
    ASSERT_EQ(stat(File().c_str(), &after), 0);
    // A save puts a new file under the name by renaming, and that file exists beside the old one
    // for a moment, so the two cannot share an inode number. The same number means that nothing
    // was written.
    EXPECT_EQ(before.st_ino, after.st_ino);
    const TSavedGame later = Later(Sample, 2000);
    EXPECT_EQ(store.Save(later), TGameStore::TSaveResult::Saved);
    EXPECT_EQ(ReadText(File()), FormatSavedGame(later));
    // Sample was saved before, but `later` is on disk now. The comparison is with the last record
    // kept, not with every record ever saved.
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved);
    EXPECT_EQ(store.LastError(), "");
  }
  TGameStore next(Dir());
  TGameStore::TLoad load = next.Load();
  ASSERT_EQ(load.State, TGameStore::TLoadState::Loaded) << load.Reason;
  EXPECT_EQ(load.Game, Sample);
  // What was read is on disk already.
  EXPECT_EQ(next.Save(Sample), TGameStore::TSaveResult::Unchanged);
  EXPECT_TRUE(Others().empty());
  EXPECT_TRUE(next.TakeNotes().empty());
}

TEST_F(GameStore, ARecordTheReaderWouldRefuseIsNeverWritten) {
  TGameStore store(Dir());
  store.Claim();
  ASSERT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved);
  TSavedGame wrong = Sample;
  // A count of 0 is below the two moves in the history. The save must fail before the file is
  // touched, because a refused record on disk would cost the player the good one already there.
  wrong.Game->Moves = 0;
  EXPECT_EQ(store.Save(wrong), TGameStore::TSaveResult::Failed);
  EXPECT_NE(store.LastError(), "");
  EXPECT_EQ(ReadText(File()), FormatSavedGame(Sample));
  // The next save that is kept clears the error.
  const TSavedGame later = Later(Sample, 1);
  EXPECT_EQ(store.Save(later), TGameStore::TSaveResult::Saved);
  EXPECT_EQ(store.LastError(), "");
}

TEST_F(GameStore, AnUnreadableFileIsKeptAsideOnceAndAFreshOneBegins) {
  struct Case {
    std::string name;
    // Puts something unreadable at the path of the game file before the store is made.
    std::function<void(const std::string&)> plant;
    std::string why;
  } cases[] = {
      {"garbage", [](const std::string& p) { WriteText(p, "garbage"); }, "afgebroken"},
      {"cut short",
       [this](const std::string& p) {
         std::string text = FormatSavedGame(Sample);
         WriteText(p, text.substr(0, text.size() / 2));
       },
       "afgebroken"},
      {"newer version", [](const std::string& p) { WriteText(p, "getorde-game 3\nend\n"); },
       "nieuwere versie"},
      {"too large",
       [](const std::string& p) { WriteText(p, std::string(kMaxSavedGameBytes + 1, 'L')); },
       "te groot"},
      {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "geen gewoon bestand"},
      // Opening a FIFO to read waits for a writer unless it is opened without waiting.
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "geen gewoon bestand"},
      {"a symbolic link",
       [this](const std::string& p) {
         // The target holds a valid game, so the refusal can only be about the link itself and not
         // about what it leads to.
         WriteText(Home / "elsewhere", FormatSavedGame(Sample));
         symlink((Home / "elsewhere").c_str(), p.c_str());
       },
       "symbolische koppeling"},
      {"a dangling link",
       [this](const std::string& p) { symlink((Home / "nowhere").c_str(), p.c_str()); },
       "symbolische koppeling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case without the lock and without the file moved aside in the case before, since
    // the test counts exactly one other name.
    std::filesystem::remove_all(Dir());
    ASSERT_TRUE(MakeDirs(Dir(), nullptr));
    c.plant(File());
    struct stat planted;
    // lstat looks at the link and not at its target; stat would fail on the dangling link and give
    // the wrong inode for the other one.
    ASSERT_EQ(lstat(File().c_str(), &planted), 0);
    TGameStore store(Dir());
    TGameStore::TLoad load = store.Load();
    EXPECT_EQ(load.State, TGameStore::TLoadState::KeptAside);
    EXPECT_FALSE(load.Game);
    EXPECT_NE(load.Reason.find(c.why), std::string::npos) << load.Reason;
    // The very file, untouched, under the name it was moved to.
    std::vector<std::string> others = Others();
    ASSERT_EQ(others.size(), 1u);
    EXPECT_TRUE(IsKeptAsideName(others[0], "game")) << others[0];
    EXPECT_EQ(load.KeptAs, Dir() + "/" + others[0]);
    struct stat aside;
    ASSERT_EQ(lstat(load.KeptAs.c_str(), &aside), 0);
    // The same inode number shows that the file was renamed and not copied, so whatever was in it,
    // and even a folder, FIFO or link, is still there for the player.
    EXPECT_EQ(aside.st_ino, planted.st_ino);
    std::vector<std::string> notes = store.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(load.KeptAs), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(c.why), std::string::npos) << notes[0];
    // A fresh game is kept in its place; nothing more is said.
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved);
    EXPECT_EQ(ReadText(File()), FormatSavedGame(Sample));
    EXPECT_TRUE(store.TakeNotes().empty());
  }
}

TEST_F(GameStore, AnUnreadableFileThatCannotBeMovedIsNeverWritten) {
  // Root may write in a folder whatever its permissions say, so the rename would succeed and the
  // case could not arise.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(MakeDirs(Dir(), nullptr));
  WriteText(File(), "damaged");
  // The lock file is made beforehand because a folder without write permission takes no new files.
  // Renaming needs that permission too, which is what keeps the damaged file in its place.
  WriteText(Dir() + "/game.lock", "");
  chmod(Dir().c_str(), 0500);
  TGameStore store(Dir());
  TGameStore::TLoad load = store.Load();
  EXPECT_EQ(load.State, TGameStore::TLoadState::Unreadable);
  EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::NotOwner);
  // Gives the permission back so that the folder can be emptied again. Between the two chmod calls
  // there are only EXPECTs; an ASSERT that failed there would return early and leave the folder
  // read-only.
  chmod(Dir().c_str(), 0700);
  EXPECT_EQ(ReadText(File()), "damaged");
  EXPECT_EQ(store.TakeNotes().size(), 1u);
}

TEST_F(GameStore, WithoutAWritableFolderTheGamePlaysOnAndSaysSoOnce) {
  WriteText(Home / "file", "");
  // A folder that cannot be made (a file in its way, or no folder at all) or that exists but
  // takes no new files (/proc/self, also for root).
  for (const std::string& dir : {Home / "file/getorde", std::string(), std::string("/proc/self")}) {
    SCOPED_TRACE(dir);
    TGameStore store(dir);
    // Not being able to keep a game is a different answer from OtherOwner: no other game is
    // running, but there is no place to write.
    EXPECT_EQ(store.Claim(), TGameStore::TOwnership::CannotKeep);
    EXPECT_NE(store.Load().State, TGameStore::TLoadState::KeptAside);
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::NotOwner);
    std::vector<std::string> notes = store.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("kan niet worden bewaard"), std::string::npos) << notes[0];
    // The second refused save adds no note, so a player is not told the same thing again at every
    // save.
    EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::NotOwner);
    EXPECT_TRUE(store.TakeNotes().empty());
  }
}

TEST_F(GameStore, AFailedWriteKeepsTheOldFileAndSaysSoOnce) {
  TGameStore store(Dir());
  store.Claim();
  ASSERT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved);
  std::string before = ReadText(File());
  EXPECT_TRUE(InChildWithFullDisk(20, [&] {
    TSavedGame later = Sample;
    // The time must differ from Sample's, or the store would answer Unchanged without trying to
    // write at all.
    later.Game->PlayMillis = 5;
    bool failed = store.Save(later) == TGameStore::TSaveResult::Failed &&
                  store.Save(later) == TGameStore::TSaveResult::Failed;
    // Two failures in a row must leave one note, while LastError still holds the reason. The old
    // file has to survive, and the half-written temporary file has to be gone.
    std::vector<std::string> notes = store.TakeNotes();
    return failed && notes.size() == 1 && store.LastError() != "";
  }));
  EXPECT_EQ(ReadText(File()), before);
  EXPECT_TRUE(Others().empty());
}

TEST_F(GameStore, AFolderRemovedMeanwhileIsMadeAgain) {
  TGameStore store(Dir());
  store.Claim();
  // This removes the lock file too. The store saves all the same without a new call to Claim, as a
  // running game must when its folder is deleted.
  std::filesystem::remove_all(Dir());
  EXPECT_EQ(store.Save(Sample), TGameStore::TSaveResult::Saved) << store.LastError();
  EXPECT_EQ(ReadText(File()), FormatSavedGame(Sample));
}

TEST_F(GameStore, ASecondGameIsNoOwnerAndNeitherWritesNorMovesAside) {
  TGameStore first(Dir());
  ASSERT_EQ(first.Claim(), TGameStore::TOwnership::Owner);
  ASSERT_EQ(first.Save(Sample), TGameStore::TSaveResult::Saved);
  // Both stores live in one process, so the lock must also keep apart two openings within it.
  // Record locks made with fcntl belong to the whole process and would let the second store in.
  TGameStore second(Dir());
  EXPECT_EQ(second.Claim(), TGameStore::TOwnership::OtherOwner);
  // It may read the game, but it keeps nothing.
  TGameStore::TLoad load = second.Load();
  EXPECT_EQ(load.State, TGameStore::TLoadState::Loaded);
  EXPECT_EQ(load.Game, Sample);
  TSavedGame other = Game({3, false, false, false}, std::nullopt);
  EXPECT_EQ(second.Save(other), TGameStore::TSaveResult::NotOwner);
  EXPECT_EQ(ReadText(File()), FormatSavedGame(Sample));
  std::vector<std::string> notes = second.TakeNotes();
  // Claim, Load and a refused Save together give one note.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("ander spel"), std::string::npos) << notes[0];
  EXPECT_TRUE(second.TakeNotes().empty());
  // A damaged file is left where it is by a game that does not own it.
  WriteText(File(), "damaged");
  // `first` is still alive and holds the claim, so this store is no owner either. That is why a
  // damaged file gives Unreadable here and not KeptAside: moving it could take the file away from
  // the game that is using it.
  TGameStore third(Dir());
  EXPECT_EQ(third.Load().State, TGameStore::TLoadState::Unreadable);
  EXPECT_EQ(ReadText(File()), "damaged");
  EXPECT_TRUE(Others().empty());
}

// Waits for `pid` and gives its exit code; -1 when it did not exit by itself.
int ExitCode(pid_t pid) {
  int status = 0;
  // A process ended by a signal has no exit code and gives -1, as does a failed wait. Real codes
  // run from 0 to 255, so -1 cannot be mistaken for one.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(GameStore, OfProcessesStartedAtOnceExactlyOneOwnsTheGame) {
  constexpr int kGames = 8;
  // Nothing is ever written to these pipes. Closing the last write end makes every waiting read
  // return 0, which releases all children at once.
  int go[2], done[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(done), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kGames; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child inherits the write ends and has to close its own copies. A single one left open
      // would keep the reads from ever reaching the end of the pipe, and the test would hang.
      close(go[1]);
      close(done[1]);
      char c;
      // All start together when the parent closes the pipe, and keep their claim until the
      // parent closes the other one.
      if (read(go[0], &c, 1) != 0) _exit(9);
      TGameStore store(Dir());
      TGameStore::TOwnership own = store.Claim();
      // Holds the claim until the parent closes `done`. A child that left earlier would free the
      // lock, and a slower one could then become a second owner.
      if (read(done[0], &c, 1) != 0) _exit(9);
      _exit(own == TGameStore::TOwnership::Owner        ? 0
            : own == TGameStore::TOwnership::OtherOwner ? 1
                                                        : 2);
    }
    children.push_back(pid);
  }
  close(go[0]);
  close(done[0]);
  close(go[1]);
  // The time for all children to try their claim. One that came to it only after `done` is closed
  // might find the lock free and be counted as an owner too.
  usleep(200000);
  close(done[1]);
  int owners = 0, others = 0;
  for (pid_t pid : children) {
    int code = ExitCode(pid);
    // The codes 2 and 9 and the -1 of a killed child are counted by neither line, so the two
    // totals below also show that no child failed in another way.
    owners += code == 0;
    others += code == 1;
  }
  EXPECT_EQ(owners, 1);
  EXPECT_EQ(others, kGames - 1);
  // Once they are gone, the lock is free again.
  TGameStore after(Dir());
  EXPECT_EQ(after.Claim(), TGameStore::TOwnership::Owner);
}

TEST_F(GameStore, TheLockGoesWithAGameThatIsKilled) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TGameStore store(Dir());
    char c = store.Claim() == TGameStore::TOwnership::Owner ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // Stays alive with the claim until the parent kills it, so the store gets no chance to release
    // anything itself.
    pause();
    _exit(0);
  }
  char c = 0;
  // Blocks until the child has made its claim; without this the second store could get there
  // first.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  TGameStore second(Dir());
  EXPECT_EQ(second.Claim(), TGameStore::TOwnership::OtherOwner);
  kill(pid, SIGKILL);
  // Waiting matters as much as the code: once the child has been waited for, the system has closed
  // its files and the lock is free. `second` is still alive at that point, so a refused claim must
  // not stand in the way of a later one.
  EXPECT_EQ(ExitCode(pid), -1);
  TGameStore third(Dir());
  EXPECT_EQ(third.Claim(), TGameStore::TOwnership::Owner);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(GameStore, SavesWhileOthersReadAndTryToWriteNeverLeaveABrokenFile) {
  // Games of every size with growing histories, written as fast as the owner can.
  std::vector<TSavedGame> games;
  for (int i = 0; i < 60; ++i) {
    int16_t n = static_cast<int16_t>(3 + i % 3);
    // Sizes 3, 4 and 5 take turns, the walks grow by 37 moves to 2183, and up to three moves are
    // taken back. Files of very different length follow each other, so a mixture of two of them
    // would not pass the reader.
    games.push_back(Game({n, i % 2 == 0, true, i % 3 == 0},
                         Play(n, "", RandomWalk(n, static_cast<size_t>(i) * 37, i), i % 4)));
  }
  auto child = [](const std::function<bool()>& body) {
    pid_t pid = fork();
    // _exit ends the child here; returning would let it run the rest of the test as a second
    // parent.
    if (pid == 0) _exit(body() ? 0 : 1);
    return pid;
  };
  pid_t owner = child([&] {
    TGameStore store(Dir());
    if (store.Claim() != TGameStore::TOwnership::Owner) return false;
    // Makes 5 x 60 = 300 saves. Neighbouring games differ, also the last of one round and the
    // first of the next, so each save must really write and Unchanged counts as a failure.
    for (int round = 0; round < 5; ++round)
      for (const TSavedGame& g : games)
        if (store.Save(g) != TGameStore::TSaveResult::Saved) return false;
    return true;
  });
  // Give the owner time to claim the file before the others start.
  for (int i = 0; i < 200 && !std::filesystem::exists(File()); ++i) usleep(5000);
  // The game file exists only after the owner's first save, so by now the claim is taken. The
  // intruder has to make its own claim while the owner is still saving, or it would become the
  // owner itself.
  pid_t intruder = child([&] {
    TGameStore store(Dir());
    if (store.Claim() != TGameStore::TOwnership::OtherOwner) return false;
    for (const TSavedGame& g : games)
      if (store.Save(g) != TGameStore::TSaveResult::NotOwner) return false;
    return true;
  });
  pid_t reader = child([&] {
    for (int i = 0; i < 300; ++i) {
      std::string why;
      // Reads without any claim or lock. Renaming replaces the file in one step, so each reading
      // gets the whole old file or the whole new one; a missing file counts as a failure too.
      std::optional<std::string> bytes = ReadSmallFile(File(), kMaxSavedGameBytes, &why);
      if (!bytes || !ParseSavedGame(*bytes, &why)) return false;
    }
    return true;
  });
  EXPECT_EQ(ExitCode(owner), 0);
  EXPECT_EQ(ExitCode(intruder), 0);
  EXPECT_EQ(ExitCode(reader), 0);
  TGameStore last(Dir());
  TGameStore::TLoad load = last.Load();
  ASSERT_EQ(load.State, TGameStore::TLoadState::Loaded) << load.Reason;
  // The owner's last save is the last game in the list, so anything else here would mean that a
  // save was lost or that the intruder wrote.
  EXPECT_EQ(load.Game, games.back());
  EXPECT_TRUE(Others().empty());
}

}  // namespace
