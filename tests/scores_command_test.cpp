// getorde --scores: the table as plain lines, and a refusal that leaves an unreadable file be.
#include "app/scores_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "support/temp_dir.h"

namespace {

struct TRun {
  int Status;
  std::string Out, Err;
};

// The command writes to FILE streams, so temporary files stand in for stdout and stderr. TRun is
// filled in order: the command has finished before either text is read back.
TRun RunScores() {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  TRun r{RunScoresCommand(out, err), "", ""};
  for (auto [file, text] : {std::pair{out, &r.Out}, std::pair{err, &r.Err}}) {
    // A stream that was just written needs repositioning before it may be read, and without it
    // reading would start at the end.
    std::rewind(file);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text->append(buf, n);
    // Closing a tmpfile also deletes it.
    std::fclose(file);
  }
  return r;
}

// The lines are stored out of order on purpose: size 5 comes first, and 12 seconds before 9.
// Within a size the shorter time wins, even with more moves (31 against 20). 4000 seconds print as
// 1:06:40, since 3600 + 6 * 60 + 40 = 4000.
TEST(ScoresCommand, PrintsOneLinePerEntryBySizeAndPlace) {
  TempDir t;
  ScopedEnv data("XDG_DATA_HOME", t.Path);
  TRun none = RunScores();
  // A missing table is not an error.
  EXPECT_EQ(none.Status, 0);
  EXPECT_EQ(none.Out, "");
  EXPECT_EQ(none.Err, "");

  // Success here also shows that the run above did not create the folder, as mkdir fails on an
  // existing one.
  ASSERT_EQ(mkdir((t / "getorde").c_str(), 0700), 0);
  WriteText(
      t / "getorde/scores",
      "getorde-scores 1\n5 4000 900 2026-12-20\n3 12 20 2026-12-22\n3 9 31 2026-12-21\nend\n");
  TRun r = RunScores();
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out,
            "3x3  1     00:09    31 stappen  2026-12-21\n"
            "3x3  2     00:12    20 stappen  2026-12-22\n"
            "5x5  1   1:06:40   900 stappen  2026-12-20\n");
  EXPECT_EQ(r.Err, "");
}

TEST(ScoresCommand, AnUnreadableFileIsNamedAndLeftInPlace) {
  TempDir t;
  ScopedEnv data("XDG_DATA_HOME", t.Path);
  ASSERT_EQ(mkdir((t / "getorde").c_str(), 0700), 0);
  WriteText(t / "getorde/scores", "getorde-scores 7\nend\n");
  TRun r = RunScores();
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find(t / "getorde/scores"), std::string::npos) << r.Err;
  EXPECT_NE(r.Err.find("een nieuwere versie (7)"), std::string::npos) << r.Err;
  // The refused file keeps its name and no backup or temporary file appears beside it. The
  // contents are not compared.
  EXPECT_EQ(Names(t / "getorde"), std::vector<std::string>{"scores"});
}

TEST(ScoresCommand, NoDataFolderIsAnErrorThatNamesWhatIsWrong) {
  struct TCase {
    const char* Home;  // nullptr: unset
    const char* Data;
    const char* Says;
  } cases[] = {
      {nullptr, nullptr, "geen map voor de beste tijden: HOME en XDG_DATA_HOME ontbreken\n"},
      {"relative", nullptr,
       "geen map voor de beste tijden: HOME (\"relative\") is geen absoluut pad\n"},
      {"relative", "rel/data",
       "HOME (\"relative\") is geen absoluut pad; XDG_DATA_HOME (\"rel/data\") is geen absoluut "
       "pad en telt niet mee\n"},
      {nullptr, "rel/data",
       "HOME ontbreekt; XDG_DATA_HOME (\"rel/data\") is geen absoluut pad en telt niet mee\n"},
      {"", "", "HOME en XDG_DATA_HOME ontbreken\n"},
  };
  for (const TCase& c : cases) {
    // Both variables are set or unset in each case, so the environment of whoever runs the tests
    // has no say.
    ScopedEnv data("XDG_DATA_HOME", c.Data), home("HOME", c.Home);
    TRun r = RunScores();
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    // rfind with position 0 can match at the start only, which makes this a prefix test. It is
    // needed because some of the texts in Says begin halfway through the message.
    EXPECT_EQ(r.Err.rfind("getorde: geen map voor de beste tijden: ", 0), 0u) << r.Err;
  }
}

TEST(ScoresCommand, TheReasonIsToldInDutch) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"cut short", [](const std::string& p) { WriteText(p, "getorde-scores 1\n3 12 20"); },
       "onleesbaar (onvolledig)"},
      {"a folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, "onleesbaar ("},
      {"no entry", [](const std::string& p) { WriteText(p, "getorde-scores 1\nx\nend\n"); },
       "onleesbaar (regel 2: geen geldige tijd)"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh folder, because make puts either a file or a folder at the same path.
    TempDir t;
    ScopedEnv data("XDG_DATA_HOME", t.Path);
    ASSERT_EQ(mkdir((t / "getorde").c_str(), 0700), 0);
    c.make(t / "getorde/scores");
    TRun r = RunScores();
    EXPECT_EQ(r.Status, 1) << c.what;
    // For the folder case the reason stops at the opening bracket, so the detail after it is
    // checked just for the absence of English.
    EXPECT_NE(r.Err.find(c.reason), std::string::npos) << c.what << ": " << r.Err;
    // Nothing of the system's English: every word of the reason is the program's own.
    for (const char* english : {"cut short", "not a", "cannot", "line ", "No such", "Is a"})
      EXPECT_EQ(r.Err.find(english), std::string::npos) << c.what << ": " << r.Err;
  }
}

}  // namespace
