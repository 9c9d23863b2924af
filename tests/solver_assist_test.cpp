// Scenario tests of Tip and Oplossen in the game: shortest solutions played as moves, the
// marked tile, the unsolvable box, and what stops Oplossen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/menus.h"
#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"
#include "ui/menu.h"

namespace {

using app_checks::TopKind;
using app_checks::TTop;

// The breadth-first distance of a 3x3 board from the ordered one.
int Distance(const std::vector<int>& values) {
  TPuzzle target(3);
  std::vector<int16_t> cells(values.begin(), values.end());
  target.Assign(cells.data(), 9);
  std::map<std::array<int16_t, 9>, int> seen;
  auto key = [](const TPuzzle& p) {
    std::array<int16_t, 9> k{};
    for (int i = 0; i < 9; ++i) k[i] = p.AtCell(i + 1);
    return k;
  };
  std::vector<TPuzzle> layer{TPuzzle(3)};
  seen[key(layer[0])] = 0;
  for (int d = 0; !layer.empty(); ++d) {
    std::vector<TPuzzle> next;
    for (const TPuzzle& p : layer) {
      if (p == target) return d;
      for (int m = 0; m < 4; ++m) {
        TPuzzle q = p;
        if (q.Slide(static_cast<TMove>(m)) && seen.emplace(key(q), d + 1).second) next.push_back(q);
      }
    }
    layer.swap(next);
  }
  return -1;
}

class AssistScenario : public GameScenario {
 public:
  // A game of size n, with or without "Spel moet uitkomen", showing `values`.
  void StartWith(int16_t n, bool mustSolve, const std::vector<int>& values) {
    StartGame();
    ChangeSettings([&](TGameSettings& settings) {
      settings.BoardSize = n;
      settings.MustSolve = mustSolve;
    });
    SetBoard(values);
  }
  // Lets a running search finish and the game take its answer.
  void AwaitSearch() {
    OnProgram([this] { Game()->Assist().WaitForSearch(); });
  }
  // The text of the open message box, if one is open.
  std::string BoxText() const {
    auto* d = dynamic_cast<TDialog*>(Application->TopView());
    return d ? app_checks::StaticTextOf(d) : "";
  }
};

// One of the hardest 3x3 boards: 31 moves from the ordered one.
const std::vector<int> kBoard3 = {8, 6, 7, 2, 5, 4, 3, 0, 1};

TEST(Assist, TheExtraMenuStartsWithTipAndOplossen) {
  TMenu* menu = NewPuzzleMenus();
  TMenuItem* extra = menu->Items->Next;
  ASSERT_EQ(extra->Name, "~E~xtra");
  struct Item {
    const char* name;
    const char* param;
    uint16_t key, command;
  } want[] = {{"~T~ip", "Alt+T", kbAltT, cmTip},
              {"~O~plossen", "", 0, cmSolve},
              {"~Z~et terug", "Alt+Backspace", kbAltBack, cmUndo}};
  TMenuItem* item = extra->SubMenu->Items;
  for (const Item& w : want) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name, w.name);
    EXPECT_EQ(item->Param, w.param);
    EXPECT_EQ(item->KeyCode, w.key);
    EXPECT_EQ(item->Command, w.command);
    item = item->Next;
  }
  delete menu;
}

TEST(Assist, TipsReachTheSolvedPromptInExactlyTheShortestNumberOfPresses) {
  const int shortest = Distance(kBoard3);
  ASSERT_GT(shortest, 10);
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  EXPECT_FALSE(s.Session().Clock().Running());
  for (int press = 1; press <= shortest; ++press) {
    ASSERT_EQ(TopKind(), TTop::App) << "solved after " << press - 1 << " presses";
    TCell hole = s.Session().Puzzle().Hole();
    s.Key(kbAltT);
    s.AwaitSearch();
    ASSERT_EQ(s.Session().Moves(), press);
    // Each Tip is a counted move that starts the clock, and the moved number is marked.
    EXPECT_TRUE(s.Session().Clock().Running());
    EXPECT_EQ(s.Session().History().size(), static_cast<size_t>(press));
    if (press < shortest) {
      TTile* moved = s.Game()->Board()->Tiles[hole.Row][hole.Col];
      EXPECT_TRUE(moved->Marked);
      TPoint at = s.TileCell(hole.Row, hole.Col);
      EXPECT_EQ(s.Attr(at.X, at.Y), 0x30);  // black on cyan while marked
    }
  }
  EXPECT_EQ(TopKind(), TTop::SolvedPrompt);
  EXPECT_TRUE(s.Session().Assisted());
  EXPECT_EQ(s.Game()->Assist().Searches(), 1);
}

TEST(Assist, TheMarkFadesAndAMoveOffThePathSearchesAgain) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  const int shortest = Distance(kBoard3);
  s.Key(kbAltT);
  s.AwaitSearch();
  TCell marked{};
  for (int16_t r = 1; r <= 3; ++r)
    for (int16_t c = 1; c <= 3; ++c)
      if (s.Game()->Board()->Tiles[r][c]->Marked) marked = {r, c};
  ASSERT_NE(marked.Row, 0);
  s.Advance(TSolverAssist::kMarkMs + 50);
  EXPECT_FALSE(s.Game()->Board()->Tiles[marked.Row][marked.Col]->Marked);
  TPoint at = s.TileCell(marked.Row, marked.Col);
  EXPECT_EQ(s.Attr(at.X, at.Y), 0x20);  // back to black on green
  // The player takes the tip back, off the path: the next tip searches for this board and
  // still solves it in the shortest way.
  s.Key(kbAltBack);
  EXPECT_EQ(s.Session().Moves(), 2);
  for (int press = 0; press < shortest; ++press) {
    s.Key(kbAltT);
    s.AwaitSearch();
  }
  EXPECT_EQ(s.Session().Moves(), 2 + shortest);
  EXPECT_EQ(TopKind(), TTop::SolvedPrompt);
  EXPECT_EQ(s.Game()->Assist().Searches(), 2);
}

TEST(Assist, CancelDropsTheMark) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Key(kbAltT);
  s.AwaitSearch();
  ASSERT_NE(s.Game()->Board()->MarkedCell().Row, 0);
  s.OnProgram([&] { s.Game()->Assist().Cancel(); });
  EXPECT_EQ(s.Game()->Board()->MarkedCell().Row, 0);
  s.Advance(TSolverAssist::kMarkMs + 50);
  EXPECT_EQ(s.Game()->Board()->MarkedCell().Row, 0);
}

TEST(Assist, APlayerMoveAlongTheSolutionNeedsNoNewSearch) {
  // The solution's second move, as two tips show it.
  TMove second;
  {
    AssistScenario s;
    s.StartWith(3, true, kBoard3);
    s.Key(kbAltT);
    s.AwaitSearch();
    s.Key(kbAltT);
    ASSERT_EQ(s.Session().History().size(), 2u);
    second = s.Session().History().back();
  }
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Key(kbAltT);
  s.AwaitSearch();
  s.Key(kDirectionKeys[second]);
  s.Key(kbAltT);
  s.AwaitSearch();
  EXPECT_EQ(s.Game()->Assist().Searches(), 1);
  EXPECT_EQ(s.Session().Moves(), 3);
}

TEST(Assist, OplossenPlaysTheSolutionAtAPersonsPace) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  const int shortest = Distance(kBoard3);
  // Extra, Oplossen.
  s.Key(kbAltE);
  s.Key('o');
  s.AwaitSearch();
  EXPECT_EQ(s.Session().Moves(), 1);
  EXPECT_TRUE(s.Game()->Assist().Playing());
  s.Advance(TSolverAssist::kPlayIntervalMs - 20);
  EXPECT_EQ(s.Session().Moves(), 1);
  s.Advance(20);
  EXPECT_EQ(s.Session().Moves(), 2);
  for (int i = 2; i < shortest; ++i) {
    ASSERT_EQ(TopKind(), TTop::App);
    s.Advance(TSolverAssist::kPlayIntervalMs);
  }
  EXPECT_EQ(s.Session().Moves(), shortest);
  EXPECT_EQ(TopKind(), TTop::SolvedPrompt);
  EXPECT_FALSE(s.Game()->Assist().Playing());
}

TEST(Assist, AKeyAClickOrThePauseStopOplossen) {
  struct Case {
    const char* what;
    std::function<void(AssistScenario&)> interrupt;
    int movesAfter;  // the interrupting event's own effect on the count
  } cases[] = {
      {"a letter", [](AssistScenario& s) { s.Key('x'); }, 0},
      {"an arrow key, used up", [](AssistScenario& s) { s.Key(kbLeft); }, 0},
      {"a click on the board", [](AssistScenario& s) { s.ClickTile(1, 1); }, 0},
      {"the pause",
       [](AssistScenario& s) {
         s.Key(kbAltP);
         EXPECT_EQ(TopKind(), TTop::PausePrompt);
         s.Key(kbEnter);
       },
       0},
  };
  for (const Case& c : cases) {
    AssistScenario s;
    s.StartWith(3, true, kBoard3);
    s.Command(cmSolve);
    s.AwaitSearch();
    s.Advance(TSolverAssist::kPlayIntervalMs);
    ASSERT_EQ(s.Session().Moves(), 2) << c.what;
    std::vector<int> before = s.Values();
    c.interrupt(s);
    EXPECT_FALSE(s.Game()->Assist().Playing()) << c.what;
    s.Advance(5 * TSolverAssist::kPlayIntervalMs);
    EXPECT_EQ(s.Session().Moves(), 2 + c.movesAfter) << c.what;
    EXPECT_EQ(s.Values(), before) << c.what;
    // The board is the player's again: an arrow key moves.
    s.Key(kbRight);
    s.Key(kbLeft);
    EXPECT_GT(s.Session().Moves(), 2) << c.what;
  }
}

TEST(Assist, ANewGameOrANewSizeCancelsOplossen) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Command(cmSolve);
  s.AwaitSearch();
  s.Command(cmNewGame);
  EXPECT_FALSE(s.Game()->Assist().Playing());
  s.Advance(5 * TSolverAssist::kPlayIntervalMs);
  EXPECT_EQ(s.Session().Moves(), 0);
  s.Command(cmSolve);
  s.AwaitSearch();
  s.NewGameOfSize(4);
  s.Advance(5 * TSolverAssist::kPlayIntervalMs);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Game()->Assist().Playing());
}

TEST(Assist, AnUnsolvableBoardIsSaidSoWithANewGameOffered) {
  // Two tiles swapped: no sequence of moves orders this board.
  const std::vector<int> swapped = {2, 1, 3, 4, 5, 6, 7, 8, 0};
  for (uint16_t command : {cmTip, cmSolve}) {
    AssistScenario s;
    s.StartWith(3, false, swapped);
    s.Command(command);
    ASSERT_EQ(s.BoxText(),
              "\x03"
              "Dit spel kan niet uitkomen.");
    EXPECT_FALSE(s.Game()->Assist().Thinking());
    // The message box's geometry: 45 x 9 centred on the desktop, two buttons.
    auto* box = dynamic_cast<TDialog*>(Application->TopView());
    EXPECT_EQ(box->GetBounds(), TRect(17, 7, 62, 16));
    // The line is centred in the box, as in every other box: as many blanks left as right
    // between the frame's sides, give or take one.
    std::string line;
    int row = 0;
    for (int y = 8; y < 15 && line.empty(); ++y)
      if (s.Row(y).find("Dit spel") != std::string::npos) line = s.Row(row = y);
    ASSERT_FALSE(line.empty());
    const std::string inside = s.Text(18, row, 43);
    const size_t left = inside.find_first_not_of(' '),
                 right = inside.size() - 1 - inside.find_last_not_of(' ');
    EXPECT_LE(left > right ? left - right : right - left, 1u) << "[" << inside << "]";
    const std::string buttons = s.Row(1 + 7 + 6);
    EXPECT_LT(buttons.find("Nieuw spel"), buttons.find("Annuleren")) << buttons;
    EXPECT_NE(buttons.find("Annuleren"), std::string::npos) << buttons;
    s.Key(kbEsc);
    EXPECT_EQ(TopKind(), TTop::App);
    EXPECT_EQ(s.Values(), swapped);
    EXPECT_EQ(s.Session().Moves(), 0);
    s.Command(command);
    s.Key('N');
    EXPECT_EQ(TopKind(), TTop::App);
    EXPECT_NE(s.Values(), swapped);
    EXPECT_EQ(s.Session().Settings().BoardSize, 3);
    EXPECT_FALSE(s.Session().Settings().MustSolve);
  }
}

TEST(Assist, TheInfoTextShowsThatTheComputerThinks) {
  // A cache of its own, so that the 4x4 tables are built while the test looks.
  std::string dir = std::filesystem::temp_directory_path() / "getorde-assist-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const char* old = std::getenv("XDG_CACHE_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  {
    AssistScenario s;
    s.StartGame();
    EXPECT_EQ(s.Info(), "    00:00   0");
    const std::string keys = s.Text(0, 24, 51);
    s.Key(kbAltT);
    ASSERT_TRUE(s.Game()->Assist().Thinking());
    // "Denkt" stands one blank left of the play time and the count, which stay in place.
    const std::string line = s.Row(24);
    const size_t denkt = line.find("Denkt");
    ASSERT_NE(denkt, std::string::npos) << line;
    EXPECT_EQ(s.Text(70, 24, 10), "00:00   0 ");
    EXPECT_EQ(line.substr(denkt, line.size() - denkt),
              s.Game()->Assist().InfoText() + " 00:00   0 ");
    EXPECT_EQ(s.Text(0, 24, 51), keys);
    // The clock and the keys go on meanwhile, and the line shows them.
    s.Key(kbLeft);
    s.Advance(1000);
    s.Key(kbRight);
    if (s.Game()->Assist().Thinking()) {
      EXPECT_EQ(s.Text(70, 24, 10), "00:01   2 ");
      EXPECT_NE(s.Row(24).find("Denkt"), std::string::npos) << s.Row(24);
    }
    s.OnProgram([&] { s.Game()->Assist().Cancel(); });
    const std::string expected = app_checks::ExpectedInfo(s.Game());
    EXPECT_EQ(s.Info(), std::string(13 - expected.size(), ' ') + expected);
    EXPECT_EQ(s.Info().find("Denkt"), std::string::npos);
  }
  if (old)
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CACHE_HOME");
  std::filesystem::remove_all(dir);
}

// Keys that would move stop Oplossen and are used up: the board stays as Oplossen left it.
TEST(Assist, AStopKeyThatCouldMoveStopsOplossenWithoutMoving) {
  for (uint16_t key : {kbLeft, kbRight, kbUp, kbDown, kbAltT, kbAltBack}) {
    AssistScenario s;
    s.StartWith(3, true, kBoard3);
    s.Command(cmSolve);
    s.AwaitSearch();
    s.Advance(TSolverAssist::kPlayIntervalMs);
    ASSERT_EQ(s.Session().Moves(), 2) << key;
    const std::vector<int> before = s.Values();
    s.Key(key);
    s.AwaitSearch();
    EXPECT_FALSE(s.Game()->Assist().Playing()) << key;
    EXPECT_EQ(s.Session().Moves(), 2) << key;
    EXPECT_EQ(s.Values(), before) << key;
    s.Advance(5 * TSolverAssist::kPlayIntervalMs);
    EXPECT_EQ(s.Session().Moves(), 2) << key;
  }
}

TEST(Assist, AClickOffTheBoardStopsOplossen) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Command(cmSolve);
  s.AwaitSearch();
  ASSERT_TRUE(s.Game()->Assist().Playing());
  // Inside the window's frame, left of the board.
  TPoint corner = s.Game()->Board()->MakeGlobal(TPoint{0, 0});
  ASSERT_GT(corner.X, 3);
  s.Click(corner.X - 2, corner.Y + 3);
  EXPECT_FALSE(s.Game()->Assist().Playing());
  const int moves = s.Session().Moves();
  s.Advance(5 * TSolverAssist::kPlayIntervalMs);
  EXPECT_EQ(s.Session().Moves(), moves);
}

// A player's move while Oplossen still searches: the answer is for another board, so it
// searches again for the board as it is and plays that solution to the end.
TEST(Assist, AMoveWhileOplossenSearchesSearchesAgainAndPlaysOn) {
  TempDir cache;
  ScopedEnv env("XDG_CACHE_HOME", cache.Path);
  AssistScenario s;
  // Four moves from the order on 4x4; the first search builds the tables.
  TPuzzle start(4);
  for (TMove m : {mvRight, mvDown, mvRight, mvDown}) start.Slide(m);
  std::vector<int> values;
  for (int k = 1; k <= 16; ++k) values.push_back(start.AtCell(k));
  s.StartWith(4, true, values);
  s.Command(cmSolve);
  ASSERT_TRUE(s.Game()->Assist().Thinking());
  s.Key(kbLeft);  // away from the solution
  ASSERT_EQ(s.Session().Moves(), 1);
  s.AwaitSearch();
  s.AwaitSearch();
  EXPECT_EQ(s.Game()->Assist().Searches(), 2);
  EXPECT_TRUE(s.Game()->Assist().Playing());
  for (int i = 0; i < 20 && TopKind() == TTop::App; ++i) s.Advance(TSolverAssist::kPlayIntervalMs);
  EXPECT_EQ(TopKind(), TTop::SolvedPrompt);
  // One move of the player's, five of the computer's: back, then the four.
  EXPECT_EQ(s.Session().Moves(), 6);
}

// A Tip's answer for a board the player has moved away from is dropped: "Denkt" goes as the
// answer comes, not at the next tick of the clock.
TEST(Assist, AnAnswerForAnotherBoardEndsDenktAtOnce) {
  TempDir cache;
  ScopedEnv env("XDG_CACHE_HOME", cache.Path);
  AssistScenario s;
  TPuzzle start(4);
  for (TMove m : {mvRight, mvDown}) start.Slide(m);
  std::vector<int> values;
  for (int k = 1; k <= 16; ++k) values.push_back(start.AtCell(k));
  s.StartWith(4, true, values);
  s.Key(kbAltT);
  ASSERT_TRUE(s.Game()->Assist().Thinking());
  s.Key(kbLeft);
  EXPECT_NE(s.Row(24).find("Denkt"), std::string::npos) << s.Row(24);
  s.AwaitSearch();
  EXPECT_FALSE(s.Game()->Assist().Thinking());
  EXPECT_EQ(s.Session().Moves(), 1);
  EXPECT_EQ(s.Row(24).find("Denkt"), std::string::npos) << s.Row(24);
  EXPECT_EQ(s.Info(), "    00:00   1");
}

TEST(Assist, OplossenRightAfterATipPlays) {
  for (bool tipAnswered : {true, false}) {
    AssistScenario s;
    s.StartWith(3, true, kBoard3);
    s.Key(kbAltT);
    if (tipAnswered) s.AwaitSearch();
    s.Command(cmSolve);
    s.AwaitSearch();
    EXPECT_TRUE(s.Game()->Assist().Playing()) << tipAnswered;
    const int moves = s.Session().Moves();
    s.Advance(TSolverAssist::kPlayIntervalMs);
    EXPECT_EQ(s.Session().Moves(), moves + 1) << tipAnswered;
    for (int i = 0; i < 40 && TopKind() == TTop::App; ++i)
      s.Advance(TSolverAssist::kPlayIntervalMs);
    EXPECT_EQ(TopKind(), TTop::SolvedPrompt) << tipAnswered;
    EXPECT_EQ(s.Session().Moves(), Distance(kBoard3)) << tipAnswered;
  }
}

// About seven moves a second, whatever the program's constant says: counted on the board over
// three seconds of time, in steps of 10 ms.
TEST(Assist, OplossenPlaysAboutSevenMovesASecond) {
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Command(cmSolve);
  s.AwaitSearch();
  const int first = s.Session().Moves();
  for (int ms = 0; ms < 3000; ms += 10) s.Advance(10);
  const int perThreeSeconds = s.Session().Moves() - first;
  EXPECT_GE(perThreeSeconds, 18);
  EXPECT_LE(perThreeSeconds, 24);
}

// The answer to a Tip waits while a menu or a dialog is open, and comes as soon as it closes.
TEST(Assist, NoTipMoveWhileAMenuOrADialogIsOpen) {
  struct Case {
    const char* what;
    std::function<void(AssistScenario&)> open;
    TTop top;
    int escapes;  // the presses of Esc that close it
  } const cases[] = {
      {"the Spel menu", [](AssistScenario& s) { s.Key(kbAltS); }, TTop::Menu, 2},
      {"the settings", [](AssistScenario& s) { s.Command(cmSettings); }, TTop::Settings, 1},
      {"Uitleg", [](AssistScenario& s) { s.Key(kbF1); }, TTop::Explain, 1},
  };
  for (const Case& c : cases) {
    TempDir cache;
    ScopedEnv env("XDG_CACHE_HOME", cache.Path);
    AssistScenario s;
    // On 4x4 the first search builds its tables: time to open the menu or dialog.
    TPuzzle start(4);
    for (TMove m : {mvRight, mvDown}) start.Slide(m);
    std::vector<int> values;
    for (int k = 1; k <= 16; ++k) values.push_back(start.AtCell(k));
    s.StartWith(4, true, values);
    s.Key(kbAltT);
    ASSERT_TRUE(s.Game()->Assist().Thinking()) << c.what;
    c.open(s);
    ASSERT_EQ(TopKind(), c.top) << c.what;
    // The answer is waited for on the program's thread, and Esc is queued there too: a
    // pending answer behind a box keeps the loop from waiting for input.
    s.OnProgram([&] {
      s.Game()->Assist().WaitForSearch();
      s.Game()->Idle();
      EXPECT_EQ(s.Session().Moves(), 0) << c.what;
      EXPECT_EQ(s.Values(), values) << c.what;
      for (int i = 0; i < c.escapes; ++i) s.Driver.PushKey(kbEsc);
    });
    ASSERT_EQ(TopKind(), TTop::App) << c.what;
    EXPECT_EQ(s.Session().Moves(), 1) << c.what;
    EXPECT_FALSE(s.Game()->Assist().Thinking()) << c.what;
    EXPECT_EQ(s.Row(24).find("Denkt"), std::string::npos) << c.what;
  }
}

// While Oplossen plays, one press of a key that opens a menu or acts stops it and does what
// it does.
TEST(Assist, OneKeyStopsOplossenAndActs) {
  struct Case {
    uint16_t key;
    TTop top;
  } const cases[] = {{kbAltS, TTop::Menu}, {kbAltE, TTop::Menu},  {kbAltH, TTop::Menu},
                     {kbF10, TTop::Menu},  {kbF1, TTop::Explain}, {kbAltP, TTop::PausePrompt}};
  for (const Case& c : cases) {
    AssistScenario s;
    s.StartWith(3, true, kBoard3);
    s.Command(cmSolve);
    s.AwaitSearch();
    ASSERT_TRUE(s.Game()->Assist().Playing()) << c.key;
    const int moves = s.Session().Moves();
    s.Key(c.key);
    EXPECT_FALSE(s.Game()->Assist().Playing()) << c.key;
    EXPECT_EQ(TopKind(), c.top) << c.key;
    s.Advance(3 * TSolverAssist::kPlayIntervalMs);
    EXPECT_EQ(s.Session().Moves(), moves) << c.key;
    s.Key(kbEsc);
    if (TopKind() == TTop::Menu) s.Key(kbEsc);
  }
  AssistScenario s;
  s.StartWith(3, true, kBoard3);
  s.Command(cmSolve);
  s.AwaitSearch();
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
}

}  // namespace

namespace {

// An answer that comes while a menu or a box is open waits there, and the loop sleeps as when
// idle: over five seconds it turns about once for each tick of the clock it is woken for.
TEST(Assist, AnAnswerWaitingBehindABoxLetsTheLoopSleep) {
  struct TCase {
    uint16_t Opens;
    TTop Shows;
  } cases[] = {{kbAltP, TTop::PausePrompt}, {kbF10, TTop::Menu}};
  for (const TCase& c : cases) {
    AssistScenario s;
    // Five seconds in steps of 100 ms: the loop turns about once a step, and is woken for the
    // next whole second only (the play clock), nothing sooner.
    auto sleeps = [&s](const char* when) {
      const int64_t before = s.Driver.Polls;
      constexpr int kSteps = 50;
      for (int i = 0; i < kSteps; ++i) {
        s.Advance(100);
        const int64_t nextSecond = 1000 - s.Driver.GetMonotonicMs() % 1000 + 10;
        EXPECT_EQ(s.Driver.LastWaitMs, nextSecond) << when << ", at " << s.Driver.GetMonotonicMs();
      }
      EXPECT_LE(s.Driver.Polls - before, 3 * kSteps) << "the loop spins " << when;
    };
    s.StartWith(3, false, kBoard3);
    // Both keys before the loop looks at the search: the box is open before the answer is in.
    s.Driver.PushKey(kbAltT);
    s.Key(c.Opens);
    ASSERT_EQ(TopKind(), c.Shows);
    s.OnProgram([&] { ASSERT_TRUE(s.Game()->Assist().WaitForSearch(60'000)); });
    sleeps("behind the box");
    EXPECT_EQ(TopKind(), c.Shows);
    EXPECT_EQ(s.Game()->Session().Moves(), 0);
    // Closed, the box lets the answer through; once its mark has faded the loop sleeps again.
    s.Key(kbEsc);
    ASSERT_EQ(TopKind(), TTop::App);
    EXPECT_EQ(s.Game()->Session().Moves(), 1);
    EXPECT_FALSE(s.Game()->Assist().Thinking());
    s.Advance(TSolverAssist::kMarkMs + 50);
    sleeps("after the move");
  }
}

}  // namespace
