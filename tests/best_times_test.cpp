// Scenario tests of "Zet terug" and of the best times in the whole application: undoing moves,
// records of solved games, the "Beste tijden" dialog, and what the player is told about the
// scores file.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/scores.h"
#include "dialogs/best_times_dialog.h"
#include "game/commands.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "ui/system.h"
#include "ui/text.h"

namespace {

constexpr std::time_t kNoon20261231 = 1798718400;

// The whole screen as text, to look for a line wherever it shows.
std::string Screen(const GameScenario& s) {
  std::string all;
  for (int y = 0; y < s.Driver.Screen().Height; ++y) all += s.Row(y) + "\n";
  return all;
}

bool Shows(const GameScenario& s, const std::string& text) {
  return Screen(s).find(text) != std::string::npos;
}

// The game on a fresh data folder, switched to a 3x3 board with a fixed date for records.
class BestTimes : public ::testing::Test {
 protected:
  void Start() {
    s.StartGame();
    ThreeByThree();
  }
  void ThreeByThree() {
    s.NewGameOfSize(3);
    s.OnProgram([&] { s.App()->Scores->Now = [] { return kNoon20261231; }; });
  }
  std::string ScoresFile() const { return T.Path + "/getorde/scores"; }
  // Lays out a board one move from solved (8 to the right of the hole) and makes three moves:
  // away, back by "Zet terug" after three seconds, and the winning move after two more.
  void SolveInFiveSecondsAndThreeMoves() {
    s.SetBoard({1, 2, 3, 4, 5, 6, 7, 0, 8});
    s.Key(kbRight);
    s.Advance(3000);
    s.Key(kbAltBack);
    s.Advance(2000);
    s.Key(kbLeft);
  }

  TempDir T;
  ScopedEnv Data{"XDG_DATA_HOME", T.Path};
  GameScenario s;
};

// --- Zet terug ------------------------------------------------------------------------------

TEST_F(BestTimes, UndoTakesBackAMoveInEveryDirection) {
  Start();
  const std::vector<int> start = {1, 2, 3, 4, 0, 5, 6, 7, 8};  // the hole in the middle
  s.SetBoard(start);
  int moves = 0;
  for (uint16_t key : kDirectionKeys) {
    s.Key(key);
    EXPECT_NE(s.Values(), start) << key;
    s.Key(kbAltBack);
    EXPECT_EQ(s.Values(), start) << key;
    // The undo is a move of its own: the count only grows.
    moves += 2;
    EXPECT_EQ(s.Session().Moves(), moves);
  }
  EXPECT_EQ(s.Info(), "    00:00   8");
}

TEST_F(BestTimes, UndoGoesBackToTheStartAndNoFurther) {
  Start();
  const std::vector<int> start = {1, 2, 3, 4, 0, 5, 6, 7, 8};
  s.SetBoard(start);
  const uint16_t path[] = {kbLeft, kbUp, kbRight, kbRight, kbDown, kbLeft};
  std::vector<std::vector<int>> seen = {start};
  for (uint16_t key : path) {
    s.Key(key);
    seen.push_back(s.Values());
  }
  ASSERT_EQ(s.Session().History().size(), 6u);
  // Back through every arrangement on the way, through the menu's item and its key.
  for (int i = 5; i >= 0; --i) {
    if (i % 2)
      s.Command(cmUndo);
    else
      s.Key(kbAltBack);
    EXPECT_EQ(s.Values(), seen[i]) << i;
  }
  EXPECT_EQ(s.Session().Moves(), 12);
  // Nothing left to take back: nothing changes, nothing is counted.
  s.Key(kbAltBack);
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Session().Moves(), 12);
  EXPECT_EQ(s.Info(), "    00:00  12");
}

TEST_F(BestTimes, NothingToUndoAfterBeginstandNieuwSpelOrWhilePaused) {
  Start();
  const std::vector<int> start = {1, 2, 3, 4, 0, 5, 6, 7, 8};
  s.SetBoard(start);
  // Nothing at the start.
  s.Key(kbAltBack);
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Session().Clock().Running());

  s.Keys({kbLeft, kbUp});
  s.Command(cmRestart);
  s.Key(kbAltBack);
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Session().Moves(), 0);

  s.Keys({kbLeft, kbUp});
  s.Command(cmNewGame);
  std::vector<int> fresh = s.Values();
  s.Key(kbAltBack);
  EXPECT_EQ(s.Values(), fresh);
  EXPECT_EQ(s.Session().Moves(), 0);

  // While paused (the pause box is open) an undo changes nothing.
  s.Key(kbLeft);
  fresh = s.Values();
  bool undone = true;
  s.OnProgram([&] {
    s.Game()->Session().Pause();
    undone = s.Game()->Undo();
    s.Game()->Session().Resume(GetMonotonicMs());
  });
  EXPECT_FALSE(undone);
  EXPECT_EQ(s.Values(), fresh);
  EXPECT_EQ(s.Session().Moves(), 1);
}

// --- Records --------------------------------------------------------------------------------

TEST_F(BestTimes, ASolvedGameIsRecordedAndToldAfterThePrompt) {
  Start();
  SolveInFiveSecondsAndThreeMoves();
  // The prompt is the one it always is.
  EXPECT_EQ(s.Text(20, 10, 40), std::string(15, ' ') + "Goed zo !" + std::string(16, ' '));
  EXPECT_EQ(s.Text(20, 11, 40), std::string(40, ' '));
  EXPECT_EQ(s.Text(20, 12, 40),
            std::string(10, ' ') + "Andere beginstand ?" + std::string(11, ' '));
  EXPECT_EQ(ReadText(ScoresFile()), "getorde-scores 1\n3 5 3 2026-12-31\nend\n");
  s.Key(kbEnter);  // "Ja": a new game, and over it the news
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
  EXPECT_EQ(s.Info(), "    00:00   0");
  EXPECT_TRUE(Shows(s, "Nieuw record !"));
  EXPECT_TRUE(Shows(s, "3x3 in 00:05 met 3 stappen:"));
  EXPECT_TRUE(Shows(s, "plaats 1 van de beste tijden."));
  s.Key(kbEnter);
  EXPECT_FALSE(Shows(s, "Nieuw record !"));

  // A slower game on the same start is the second.
  SolveInFiveSecondsAndThreeMoves();
  s.Key('n');
  EXPECT_TRUE(Shows(s, "plaats 2 van de beste tijden."));
  s.Key(kbEnter);
  EXPECT_EQ(ReadText(ScoresFile()), "getorde-scores 1\n3 5 3 2026-12-31\n3 5 3 2026-12-31\nend\n");
}

TEST_F(BestTimes, AGameWithHelpOrFromARandomPermutationIsNoRecord) {
  Start();
  struct Case {
    const char* what;
    bool assisted, mustSolve;
  } cases[] = {{"Tip or Oplossen used", true, true}, {"a random permutation", false, false}};
  for (const Case& c : cases) {
    s.ChangeSettings([&](TGameSettings& settings) { settings.MustSolve = c.mustSolve; });
    s.SetBoard({1, 2, 3, 4, 5, 6, 7, 0, 8});
    if (c.assisted) s.OnProgram([&] { s.Game()->Session().MarkAssisted(); });
    s.Key(kbLeft);
    ASSERT_TRUE(Shows(s, "Goed zo !")) << c.what;
    s.Key(kbEnter);
    EXPECT_FALSE(Shows(s, "Goed zo !")) << c.what;
    EXPECT_FALSE(Shows(s, "Nieuw record")) << c.what;
    EXPECT_TRUE(s.Game()->Board()->GetState(sfVisible)) << c.what;
    EXPECT_NE(access(ScoresFile().c_str(), F_OK), 0) << c.what;
  }
}

TEST_F(BestTimes, TheDialogShowsEachSizeWithRanksAndHeadings) {
  ASSERT_TRUE(std::filesystem::create_directories(T.Path + "/getorde"));
  std::string file = "getorde-scores 1\n";
  for (int i = 0; i < 10; ++i)
    file += "4 " + std::to_string(60 + i) + " 40 2026-12-2" + std::to_string(i % 10) + "\n";
  file += "3 4000 21 2026-01-05\n3 12 20 2026-12-22\nend\n";
  WriteText(ScoresFile(), file);
  Start();
  // Through the Extra menu: Alt+E, then the item's hot letter.
  s.Key(kbAltE);
  EXPECT_TRUE(Shows(s, "Zet terug"));
  EXPECT_TRUE(Shows(s, "Beste tijden..."));
  s.Key('b');
  // 76 x 22 from screen column 2, row 1 to column 77, row 22.
  EXPECT_EQ(s.Text(2, 1, 1), "╔");
  EXPECT_EQ(s.Text(77, 22, 1), "╝");
  EXPECT_NE(s.Row(1).find(" Beste tijden "), std::string::npos) << s.Row(1);
  // What counts, said at the top.
  std::string header = s.Text(4, 3, 72) + s.Text(4, 4, 72) + s.Text(4, 5, 72);
  EXPECT_NE(header.find("Tip of Oplossen"), std::string::npos) << header;
  EXPECT_NE(header.find("\"Spel moet uitkomen\""), std::string::npos) << header;
  // It opens on the size being played, 3x3: its name, the headings, then rank by rank.
  EXPECT_EQ(s.Text(23, 7, 34), "               3x3                ");
  EXPECT_EQ(s.Text(23, 8, 34), "Nr.      Tijd  Stappen  Datum     ");
  EXPECT_EQ(s.Text(23, 9, 34), " 1.     00:12       20  2026-12-22");
  EXPECT_EQ(s.Text(23, 10, 34), " 2.   1:06:40       21  2026-01-05");
  EXPECT_EQ(s.Text(23, 11, 34), std::string(34, ' '));
  // The 4x4 page through its button's hot letter, the 5x5 page by a click on its button.
  s.Key('4');
  EXPECT_EQ(s.Text(23, 7, 34), "               4x4                ");
  EXPECT_EQ(s.Text(23, 9, 34), " 1.     01:00       40  2026-12-20");
  EXPECT_EQ(s.Text(23, 18, 34), "10.     01:09       40  2026-12-29");
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(s.Text(23, 9 + i, 3), (i < 9 ? " " : "") + std::to_string(i + 1) + ".") << i;
  const size_t five = s.Row(20).find("5x5");
  ASSERT_NE(five, std::string::npos) << s.Row(20);
  s.Click(static_cast<int>(DecodeUtf8(s.Row(20).substr(0, five)).size()), 20);
  EXPECT_EQ(s.Text(23, 7, 34), "               5x5                ");
  EXPECT_EQ(s.Text(23, 9, 34), "            (nog geen)            ");
  // The click gave the 5x5 button the focus: Enter presses it again. OK by its hot letter.
  s.Key(kbEnter);
  EXPECT_EQ(s.Text(23, 7, 34), "               5x5                ");
  s.Key('k');
  EXPECT_FALSE(Shows(s, "Beste tijden"));

  // A record that another game wrote meanwhile shows the next time.
  WriteText(ScoresFile(), "getorde-scores 1\n5 99 99 2026-12-23\nend\n");
  s.Command(cmBestTimes);
  EXPECT_EQ(s.Text(23, 9, 34), "            (nog geen)            ");
  s.Key('5');
  EXPECT_EQ(s.Text(23, 9, 34), " 1.     01:39       99  2026-12-23");
  // A hot letter leaves the focus on OK: Enter closes the dialog.
  s.Key(kbEnter);
  EXPECT_FALSE(Shows(s, "Beste tijden"));
  s.Command(cmBestTimes);
  s.Key(kbEsc);
  EXPECT_FALSE(Shows(s, "Beste tijden"));
}

TEST_F(BestTimes, AnUnreadableFileIsKeptAsideAtTheStartAndToldOnce) {
  ASSERT_TRUE(std::filesystem::create_directories(T.Path + "/getorde"));
  WriteText(ScoresFile(), "getorde-scores 1\n3 12 20 2026-12-\x1b[2J\n");
  s.StartGame();
  // The notice is open as soon as the game waits for input.
  ASSERT_TRUE(Shows(s, "onleesbaar")) << Screen(s);
  std::vector<std::string> names = Names(T.Path + "/getorde");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], "scores.lock");
  EXPECT_EQ(ReadText(T.Path + "/getorde/" + names[0]),
            "getorde-scores 1\n3 12 20 2026-12-\x1b[2J\n");
  EXPECT_TRUE(Shows(s, names[0])) << Screen(s);
  s.Key(kbEnter);
  EXPECT_FALSE(Shows(s, "onleesbaar"));
  // The game plays, and its record starts the new table.
  s.NewGameOfSize(3);
  s.SetBoard({1, 2, 3, 4, 5, 6, 7, 0, 8});
  s.Key(kbLeft);
  s.Key(kbEnter);
  EXPECT_TRUE(Shows(s, "plaats 1 van de beste tijden."));
  EXPECT_FALSE(Shows(s, "onleesbaar"));
  s.Key(kbEnter);
  EXPECT_EQ(Names(T.Path + "/getorde").size(), 3u);
}

TEST_F(BestTimes, RecordsThatCannotBeKeptAreToldOnceAndTheGamePlaysOn) {
  WriteText(T.Path + "/getorde", "a file where the folder should be");
  s.StartGame();
  // Said at the start, where reading the file already fails.
  EXPECT_TRUE(Shows(s, "De beste tijden kunnen niet worden bewaard in de map:")) << Screen(s);
  EXPECT_TRUE(Shows(s, "  " + T.Path + "/getorde ")) << Screen(s);
  s.Key(kbEnter);
  ThreeByThree();
  SolveInFiveSecondsAndThreeMoves();
  s.Key(kbEnter);
  // The record itself is news all the same: it holds for this run.
  EXPECT_FALSE(Shows(s, "bewaard in"));
  EXPECT_TRUE(Shows(s, "plaats 1 van de beste tijden."));
  s.Key(kbEnter);
  SolveInFiveSecondsAndThreeMoves();
  s.Key(kbEnter);
  EXPECT_FALSE(Shows(s, "bewaard in"));
  EXPECT_TRUE(Shows(s, "plaats 2 van de beste tijden."));
  s.Key(kbEnter);
  s.Command(cmBestTimes);
  EXPECT_EQ(s.Text(23, 9, 34), " 1.     00:05        3  2026-12-31");
  s.Key(kbEnter);
  EXPECT_EQ(ReadText(T.Path + "/getorde"), "a file where the folder should be");
}

}  // namespace
