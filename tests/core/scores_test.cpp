// The best times: the table's order and limit, the strict reader of the scores file, and the
// score book that keeps the file safe from damage, from failures and from a second game.
#include "core/scores.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "core/state_file.h"
#include "support/temp_dir.h"

namespace {

using namespace std::string_literals;

TScore S(int16_t size, int32_t seconds, int16_t moves, std::string date = "2026-12-22") {
  return TScore{size, seconds, moves, std::move(date)};
}

// "seconds/moves" of each entry of a size, best first.
std::string List(const TScoreTable& t, int16_t size) {
  std::string out;
  for (const TScore& s : t.For(size))
    out += (out.empty() ? "" : " ") + std::to_string(s.Seconds) + "/" + std::to_string(s.Moves);
  return out;
}

const std::string kValid =
    "getorde-scores 1\n"
    "3 12 20 2026-12-22\n"
    "4 83 57 2026-12-21\n"
    "4 83 50 2026-01-02\n"
    "end\n";

TEST(ScoreTable, SortsByTimeThenMovesAndKeepsTenPerSize) {
  TScoreTable t;
  EXPECT_EQ(t.Add(S(4, 50, 30)), 1);
  EXPECT_EQ(t.Add(S(4, 40, 90)), 1);                // less time wins over fewer moves
  EXPECT_EQ(t.Add(S(4, 50, 20)), 2);                // equal time: fewer moves first
  EXPECT_EQ(t.Add(S(4, 50, 20, "2027-01-01")), 3);  // a tie goes behind the earlier one
  EXPECT_EQ(List(t, 4), "40/90 50/20 50/20 50/30");
  EXPECT_EQ(t.For(4)[1].Date, "2026-12-22");
  for (int i = 0; i < 6; ++i) t.Add(S(4, 100 + i, 5));
  EXPECT_EQ(t.For(4).size(), 10u);
  // An eleventh that is worse than all ten is no record; a better one pushes the last out.
  EXPECT_EQ(t.Add(S(4, 200, 1)), 0);
  EXPECT_EQ(t.Add(S(4, 105, 5)), 0);
  EXPECT_EQ(t.Add(S(4, 104, 4)), 9);
  EXPECT_EQ(t.For(4).size(), 10u);
  EXPECT_EQ(t.For(4).back().Seconds, 104);  // 105 is out
  EXPECT_EQ(t.For(4).back().Moves, 5);
  // Sizes keep lists of their own; no other size is taken.
  EXPECT_TRUE(t.For(3).empty());
  EXPECT_EQ(t.Add(S(3, 500, 500)), 1);
  EXPECT_EQ(t.Add(S(6, 1, 1)), 0);
  EXPECT_EQ(t.Add(S(2, 1, 1)), 0);
  // Nothing that would make the written file unreadable.
  EXPECT_EQ(t.Add(S(3, -1, 1)), 0);
  EXPECT_EQ(t.Add(S(3, 1, 0)), 0);
  EXPECT_EQ(t.Add(S(3, 1, 1, "2026-12-2\n")), 0);
  EXPECT_EQ(t.Add(S(3, 1, 1, "")), 0);
  EXPECT_EQ(List(t, 3), "500/500");
  EXPECT_TRUE(t.For(6).empty());
}

TEST(ScoreTable, WritesWhatItReadsBack) {
  std::string error;
  auto t = TScoreTable::Parse(kValid, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(List(*t, 3), "12/20");
  EXPECT_EQ(List(*t, 4), "83/50 83/57");  // sorted on reading
  EXPECT_EQ(t->Format(),
            "getorde-scores 1\n3 12 20 2026-12-22\n4 83 50 2026-01-02\n4 83 57 2026-12-21\nend\n");
  EXPECT_EQ(TScoreTable::Parse(t->Format(), &error)->Format(), t->Format());
  EXPECT_EQ(TScoreTable().Format(), "getorde-scores 1\nend\n");
  EXPECT_TRUE(TScoreTable::Parse("getorde-scores 1\nend\n", &error)->Empty());
  // The largest values there are.
  auto big = TScoreTable::Parse("getorde-scores 1\n5 2147483647 32767 9999-12-31\nend\n", &error);
  ASSERT_TRUE(big) << error;
  EXPECT_EQ(big->For(5)[0].Seconds, INT32_MAX);
  EXPECT_EQ(big->For(5)[0].Moves, INT16_MAX);
}

TEST(ScoreTable, RefusesEveryFileThatIsNotAWholeTable) {
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "3 " + std::to_string(i) + " 5 2026-12-22\n";
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty", "", "onvolledig"},
      {"no end line", "getorde-scores 1\n3 12 20 2026-12-22\n", "onvolledig"},
      {"no newline at the end", "getorde-scores 1\nend", "onvolledig"},
      {"newer version", "getorde-scores 2\nend\n", "een nieuwere versie (2)"},
      {"version 0", "getorde-scores 0\nend\n", "geen versie"},
      {"huge version", "getorde-scores 99999999999999999999\nend\n", "geen versie"},
      {"other file", "[settings]\nend\n", "geen bestand met beste tijden"},
      {"size 6", "getorde-scores 1\n6 1 1 2026-12-22\nend\n", "regel 2"},
      {"size 2", "getorde-scores 1\n2 1 1 2026-12-22\nend\n", "regel 2"},
      {"seconds beyond 32 bits", "getorde-scores 1\n3 2147483648 1 2026-12-22\nend\n", "regel 2"},
      {"eleven digits", "getorde-scores 1\n3 00000000001 1 2026-12-22\nend\n", "regel 2"},
      {"moves beyond 16 bits", "getorde-scores 1\n3 1 32768 2026-12-22\nend\n", "regel 2"},
      {"no moves", "getorde-scores 1\n3 1 0 2026-12-22\nend\n", "regel 2"},
      {"negative", "getorde-scores 1\n3 -1 5 2026-12-22\nend\n", "regel 2"},
      {"month 13", "getorde-scores 1\n3 1 5 2026-13-22\nend\n", "regel 2"},
      {"day 0", "getorde-scores 1\n3 1 5 2026-12-00\nend\n", "regel 2"},
      {"short date", "getorde-scores 1\n3 1 5 2026-1-22\nend\n", "regel 2"},
      {"a tab", "getorde-scores 1\n3\t1 5 2026-12-22\nend\n", "regel 2"},
      {"two blanks", "getorde-scores 1\n3  1 5 2026-12-22\nend\n", "regel 2"},
      {"trailing blank", "getorde-scores 1\n3 1 5 2026-12-22 \nend\n", "regel 2"},
      {"a fifth field", "getorde-scores 1\n3 1 5 2026-12-22 x\nend\n", "regel 2"},
      {"carriage return", "getorde-scores 1\r\nend\r\n", "regel 1"},
      {"control character", "getorde-scores 1\n3 1 5 2026-12-2\x01\nend\n", "regel 2"},
      {"NUL", "getorde-scores 1\n3 1\0 5 2026-12-22\nend\n"s, "regel 2"},
      {"empty line", "getorde-scores 1\n\nend\n", "regel 2"},
      {"after the end", "getorde-scores 1\nend\n3 1 5 2026-12-22\n", "regel 3: na het einde"},
      {"long line", "getorde-scores 1\n" + std::string(100000, '3') + "\nend\n", "te groot"},
      {"line of 65", "getorde-scores 1\n" + std::string(65, 'x') + "\nend\n", "regel 2: te lang"},
      {"line of 64", "getorde-scores 1\n" + std::string(64, 'x') + "\nend\n",
       "regel 2: geen geldige tijd"},
      {"eleven of a size", "getorde-scores 1\n" + ten + "3 10 5 2026-12-22\nend\n",
       "regel 12: meer dan tien"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(TScoreTable::Parse(c.text, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  EXPECT_TRUE(TScoreTable::Parse("getorde-scores 1\n" + ten + "end\n", &error)) << error;
  // A fault of the whole file names no line.
  EXPECT_FALSE(TScoreTable::Parse("", &error));
  EXPECT_EQ(error, "onvolledig");
}

TEST(ScoreTable, ATableCutShortAnywhereIsRefused) {
  for (size_t n = 0; n < kValid.size(); ++n) {
    std::string error;
    EXPECT_FALSE(TScoreTable::Parse(kValid.substr(0, n), &error)) << "cut after " << n;
  }
}

TEST(ScoreTable, RandomBytesAndDamagedTablesNeverPassUnnoticed) {
  std::mt19937 random(7);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = kValid;
    if (round % 2 == 0) {
      text.assign(random() % 200, '\0');
      for (char& c : text) c = static_cast<char>(random());
    } else {
      // One byte changed: the result is refused or is a whole table of its own.
      text[random() % text.size()] = static_cast<char>(random());
    }
    std::string error;
    auto t = TScoreTable::Parse(text, &error);
    if (!t) continue;
    ++accepted;
    // Whatever is accepted holds only valid entries and reads back the same.
    for (int16_t size = 3; size <= 5; ++size) {
      EXPECT_LE(t->For(size).size(), 10u);
      for (const TScore& s : t->For(size)) {
        EXPECT_EQ(s.Size, size);
        EXPECT_GE(s.Seconds, 0);
        EXPECT_GE(s.Moves, 1);
        EXPECT_EQ(s.Date.size(), 10u);
      }
    }
    EXPECT_EQ(TScoreTable::Parse(t->Format(), &error)->Format(), t->Format());
  }
  // Only digit-for-digit changes survive; nearly all damage is refused.
  EXPECT_LT(accepted, 2000);
}

TEST(ScoreFormat, TimesAndColumns) {
  EXPECT_EQ(FormatScoreTime(0), "00:00");
  EXPECT_EQ(FormatScoreTime(83), "01:23");
  EXPECT_EQ(FormatScoreTime(3599), "59:59");
  EXPECT_EQ(FormatScoreTime(3600), "1:00:00");
  EXPECT_EQ(FormatScoreTime(INT32_MAX), "596523:14:07");
  EXPECT_EQ(FormatScoreColumns(S(4, 83, 57)), "   01:23    57 2026-12-22");
  EXPECT_EQ(FormatScoreColumns(S(4, 36000, 32767)), "10:00:00 32767 2026-12-22");
  EXPECT_EQ(FormatScoreColumns(S(4, 1, 1)).size(), 25u);
  EXPECT_EQ(RecordNews(3, 12, 20, 1),
            "\x03Nieuw record !\r\r\x03"
            "3x3 in 00:12 met 20 stappen:\r\x03plaats 1 van de beste tijden.");
  EXPECT_NE(RecordNews(5, 1, 1, 10).find("5x5 in 00:01 met 1 stap:"), std::string::npos);
  // The local date of a fixed moment, as the game writes it.
  {
    ScopedEnv tz("TZ", "UTC");
    tzset();
    EXPECT_EQ(LocalDate(1798718400), "2026-12-31");
    EXPECT_EQ(LocalDate(1798718400 + 12 * 3600), "2027-01-01");
  }
  tzset();
}

// A score book over a fresh data folder, with a fixed date.
class ScoreBook : public ::testing::Test {
 protected:
  ScoreBook() {
    Book.Now = [] { return std::time_t{1798718400}; };
  }
  std::string Dir() const { return T.Path + "/getorde"; }
  std::string Scores() const { return Dir() + "/scores"; }
  // The names in the data folder other than the scores file and the lock.
  std::vector<std::string> Aside() const {
    std::vector<std::string> names;
    for (const auto& n : Names(Dir()))
      if (n != "scores" && n != "scores.lock") names.push_back(n);
    return names;
  }

  TempDir T;
  TScoreBook Book{T.Path + "/getorde"};
};

TEST_F(ScoreBook, AddsRecordsToTheFileAndReadsThemBack) {
  EXPECT_EQ(Book.Path(), Scores());
  Book.Load();  // no folder yet: an empty table, and nothing is made
  EXPECT_TRUE(Book.Table().Empty());
  EXPECT_TRUE(Names(T.Path).empty());

  EXPECT_EQ(Book.Add(4, 83, 57), 1);
  EXPECT_EQ(Book.Add(4, 60, 70), 1);
  EXPECT_EQ(Book.Add(3, 10, 20), 1);
  EXPECT_EQ(Book.LastError(), "");
  const std::string expected =
      "getorde-scores 1\n3 10 20 2026-12-31\n4 60 70 2026-12-31\n4 83 57 2026-12-31\nend\n";
  EXPECT_EQ(ReadText(Scores()), expected);
  EXPECT_EQ(List(Book.Table(), 4), "60/70 83/57");
  EXPECT_TRUE(Book.TakeNotes().empty());
  EXPECT_TRUE(Aside().empty());

  TScoreBook other(Dir());
  other.Load();
  EXPECT_EQ(other.Table().Format(), expected);
}

TEST_F(ScoreBook, AGameOutsideTheBestTenLeavesTheFileAlone) {
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Book.Add(5, 10 + i, 5), i + 1);
  struct stat before, after;
  ASSERT_EQ(stat(Scores().c_str(), &before), 0);
  EXPECT_EQ(Book.Add(5, 99, 5), 0);
  ASSERT_EQ(stat(Scores().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // not written again
  EXPECT_EQ(Book.Add(5, 1, 500), 1);
  EXPECT_EQ(Book.Table().For(5).size(), 10u);
  EXPECT_EQ(Book.Table().For(5).back().Seconds, 18);
}

TEST_F(ScoreBook, MergesWhatAnotherGameWroteMeanwhile) {
  TScoreBook other(Dir());
  EXPECT_EQ(Book.Add(4, 50, 5), 1);
  EXPECT_EQ(other.Add(4, 40, 5), 1);  // other had not seen the first
  EXPECT_EQ(Book.Add(4, 45, 5), 2);   // nor this one the second
  EXPECT_EQ(List(Book.Table(), 4), "40/5 45/5 50/5");
  TScoreBook reader(Dir());
  reader.Load();
  EXPECT_EQ(List(reader.Table(), 4), "40/5 45/5 50/5");
}

// A file that cannot be read as a whole, put in the scores file's place.
struct TBadFile {
  const char* what;
  std::function<void(const std::string& path)> make;
};

const std::vector<TBadFile>& BadFiles() {
  static const std::vector<TBadFile> files = {
      {"truncated", [](const std::string& p) { WriteText(p, kValid.substr(0, 30)); }},
      {"random bytes",
       [](const std::string& p) {
         std::mt19937 random(3);
         std::string bytes(300, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         WriteText(p, bytes);
       }},
      {"newer version",
       [](const std::string& p) { WriteText(p, "getorde-scores 2\n3 1 1 2030-01-01 new\nend\n"); }},
      {"too large", [](const std::string& p) { WriteText(p, std::string(100000, '3')); }},
      {"a folder",
       [](const std::string& p) {
         mkdir(p.c_str(), 0700);
         WriteText(p + "/inside", "kept");
       }},
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }},
  };
  return files;
}

// What a kept-aside file holds, to compare with the original.
std::string Contents(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "(missing)";
  if (S_ISDIR(st.st_mode)) return "folder:" + ReadText(path + "/inside");
  if (S_ISFIFO(st.st_mode)) return "fifo";
  return ReadText(path);
}

// Runs `check` for each bad file, in a fresh folder with a book over it; `original` is what the
// bad file holds.
void ForEachBadFile(const std::function<void(TScoreBook& book, const TempDir& t,
                                             const std::string& original)>& check) {
  for (const TBadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.what);
    TempDir t;
    TScoreBook book(t.Path);
    bad.make(t / "scores");
    check(book, t, Contents(t / "scores"));
  }
}

TEST_F(ScoreBook, AnUnreadableFileIsKeptAsideWhenARecordIsWritten) {
  ForEachBadFile([](TScoreBook& book, const TempDir& t, const std::string& original) {
    EXPECT_EQ(book.Add(3, 30, 40), 1);
    EXPECT_EQ(ReadText(t / "scores"),
              "getorde-scores 1\n3 30 40 " + LocalDate(time(nullptr)) + "\nend\n");
    std::vector<std::string> names = Names(t.Path);
    ASSERT_EQ(names.size(), 3u);  // scores, the lock, and the one kept aside
    std::string aside = t / names[1];
    EXPECT_TRUE(IsKeptAsideName(names[1], "scores")) << names[1];
    EXPECT_EQ(Contents(aside), original);
    // The player is told once where it went.
    std::vector<std::string> notes = book.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("onleesbaar"), std::string::npos) << notes[0];
    EXPECT_NE(notes[0].find(aside), std::string::npos) << notes[0];
    EXPECT_EQ(book.Add(3, 31, 40), 2);
    EXPECT_TRUE(book.TakeNotes().empty());
  });
}

TEST_F(ScoreBook, AnUnreadableFileIsKeptAsideAtTheStart) {
  ForEachBadFile([](TScoreBook& book, const TempDir& t, const std::string& original) {
    book.Load();
    EXPECT_TRUE(book.Table().Empty());
    EXPECT_NE(access((t / "scores").c_str(), F_OK), 0);  // gone from its place, and not written
    std::vector<std::string> names = Names(t.Path);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], "scores.lock");
    EXPECT_EQ(Contents(t / names[0]), original);
    std::vector<std::string> notes = book.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(t / names[0]), std::string::npos) << notes[0];
  });
}

TEST_F(ScoreBook, ReadingForTheCommandLineChangesNothing) {
  std::string error;
  auto missing = ReadScoreFile(Scores(), &error);
  ASSERT_TRUE(missing) << error;
  EXPECT_TRUE(missing->Empty());
  Book.Add(4, 10, 10);
  EXPECT_EQ(List(*ReadScoreFile(Scores(), &error), 4), "10/10");
  WriteText(Scores(), "garbage");
  EXPECT_FALSE(ReadScoreFile(Scores(), &error));
  EXPECT_NE(error.find("onvolledig"), std::string::npos) << error;
  EXPECT_EQ(ReadText(Scores()), "garbage");
  EXPECT_TRUE(Aside().empty());
}

TEST_F(ScoreBook, WithoutAWritableFolderTheGameGoesOnAndSaysSoOnce) {
  TempDir t;
  WriteText(t / "file", "");
  // A folder that cannot be made (a file in its way, or no folder at all) or that exists but
  // takes no new files (/proc/self, also for root).
  for (const std::string& dir : {t / "file/getorde", std::string(), std::string("/proc/self")}) {
    SCOPED_TRACE(dir);
    TScoreBook book(dir);
    book.Load();
    EXPECT_EQ(book.Add(4, 50, 5), 1);  // kept for this run
    EXPECT_NE(book.LastError(), "");
    std::vector<std::string> notes = book.TakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("kunnen niet worden bewaard"), std::string::npos) << notes[0];
    EXPECT_EQ(book.Add(4, 40, 5), 1);
    EXPECT_TRUE(book.TakeNotes().empty());
    EXPECT_EQ(List(book.Table(), 4), "40/5 50/5");
  }
}

TEST_F(ScoreBook, AnUnreadableFileThatCannotBeMovedIsNeverWritten) {
  // The folder takes no changes: the damaged file can be neither moved nor replaced.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ASSERT_TRUE(MakeDirs(Dir(), nullptr));
  WriteText(Scores(), "damaged");
  WriteText(Dir() + "/scores.lock", "");
  chmod(Dir().c_str(), 0500);
  EXPECT_EQ(Book.Add(4, 50, 5), 1);
  chmod(Dir().c_str(), 0700);
  EXPECT_EQ(ReadText(Scores()), "damaged");
  ASSERT_EQ(Book.TakeNotes().size(), 1u);
}

TEST_F(ScoreBook, AFullDiskKeepsTheOldFile) {
  Book.Add(4, 50, 5);
  std::string before = ReadText(Scores());
  EXPECT_TRUE(InChildWithFullDisk(20, [&] {
    TScoreBook book(Dir());
    int place = book.Add(4, 40, 5);
    return place == 1 && book.TakeNotes().size() == 1 && !book.LastError().empty();
  }));
  EXPECT_EQ(ReadText(Scores()), before);
  EXPECT_TRUE(Aside().empty());
}

TEST_F(ScoreBook, ACrashBetweenWriteAndRenameLosesNothingOfTheOldFile) {
  Book.Add(4, 50, 5);
  std::string before = ReadText(Scores());
  // Another game died after writing its new table and before the rename.
  std::string ignored;
  TScoreTable newer = Book.Table();
  newer.Add(S(4, 1, 1));
  ASSERT_FALSE(WriteTempFile(Scores(), newer.Format(), &ignored).empty());
  TScoreBook next(Dir());
  next.Load();
  EXPECT_EQ(next.Table().Format(), before);
  EXPECT_TRUE(next.TakeNotes().empty());
  EXPECT_EQ(next.Add(4, 60, 5), 2);
  EXPECT_EQ(List(next.Table(), 4), "50/5 60/5");
}

TEST_F(ScoreBook, TwoGamesWritingAtOnceLoseNoRecord) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  // Each adds ten to a size of its own and five to 5x5, interleaved with the other's.
  pid_t children[2];
  for (int k = 0; k < 2; ++k) {
    children[k] = fork();
    ASSERT_GE(children[k], 0);
    if (children[k] == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(2);  // both start when the pipe closes
      TScoreBook book(Dir());
      bool ok = true;
      for (int i = 0; i < 10; ++i) {
        ok = ok && book.Add(static_cast<int16_t>(3 + k), 100 + i, 5) > 0;
        if (i % 2 == 0) ok = ok && book.Add(5, 2 * (i / 2) + k, 5) > 0;
      }
      _exit(ok && book.LastError().empty() ? 0 : 1);
    }
  }
  close(go[0]);
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::string error;
  auto t = ReadScoreFile(Scores(), &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->For(3).size(), 10u);
  EXPECT_EQ(t->For(4).size(), 10u);
  EXPECT_EQ(List(*t, 5), "0/5 1/5 2/5 3/5 4/5 5/5 6/5 7/5 8/5 9/5");
  EXPECT_TRUE(Aside().empty());
  for (const auto& n : Names(Dir())) EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
}

}  // namespace
