// Scenario tests of the game's dialogs: the solved prompt, the pause, the settings dialog
// and the help dialogs, all through the whole application.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>

#include "app/build_config.h"
#include "app/help_dialogs.h"
#include "app/menus.h"
#include "dialogs/settings_dialog.h"
#include "game/commands.h"
#include "support/game_fixture.h"
#include "ui/desktop.h"
#include "ui/system.h"
#include "ui/text.h"

namespace {

// The arrow keys that bring a 3x3 board into order, found by a breadth-first search.
// A key moves the tile next to the hole, so the hole moves the opposite way.
std::vector<uint16_t> SolveThreeByThree(const std::vector<int>& start) {
  const std::vector<int> goal = GameScenario::Ordered(3);
  struct Step {
    int dr, dc;
    uint16_t key;
  } const steps[] = {{0, 1, kbLeft}, {0, -1, kbRight}, {1, 0, kbUp}, {-1, 0, kbDown}};
  std::map<std::vector<int>, std::pair<std::vector<int>, uint16_t>> seen;
  std::queue<std::vector<int>> todo;
  seen[start] = {{}, 0};
  todo.push(start);
  while (!todo.empty()) {
    std::vector<int> cur = todo.front();
    todo.pop();
    if (cur == goal) break;
    int hole = static_cast<int>(std::find(cur.begin(), cur.end(), 0) - cur.begin());
    for (const Step& s : steps) {
      int r = hole / 3 + s.dr, c = hole % 3 + s.dc;
      if (r < 0 || r > 2 || c < 0 || c > 2) continue;
      std::vector<int> next = cur;
      std::swap(next[hole], next[r * 3 + c]);
      if (seen.emplace(next, std::pair{cur, s.key}).second) todo.push(next);
    }
  }
  std::vector<uint16_t> keys;
  if (!seen.count(goal)) return keys;
  for (std::vector<int> at = goal; at != start; at = seen[at].first)
    keys.push_back(seen[at].second);
  std::reverse(keys.begin(), keys.end());
  return keys;
}

// The settings dialog stands at desktop (15, 4): screen column 15, row 5.
constexpr int kSettingsX = 15, kSettingsY = 5;

struct GameDialogs : ::testing::Test {
  GameDialogs() { s.StartGame(); }
  void OpenSettings() { s.Command(cmSettings); }
  bool SettingsOpen() { return s.Text(kSettingsX + 19, kSettingsY, 12) == " Instelling "; }
  // Switches to a 3x3 board through the settings dialog.
  void ChooseThreeByThree() {
    OpenSettings();
    s.Key('3');
    s.Key(kbEnter);
  }
  GameScenario s;
};

TEST_F(GameDialogs, SolvingShowsTheWinningMoveThenThePrompt) {
  ChooseThreeByThree();
  ASSERT_EQ(s.Session().Settings().BoardSize, 3);
  std::vector<int> start = s.Values();
  std::vector<uint16_t> keys = SolveThreeByThree(start);
  ASSERT_FALSE(keys.empty());
  for (size_t i = 0; i + 1 < keys.size(); ++i) s.Key(keys[i]);
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
  s.Key(keys.back());
  // The prompt is open: the board is solved and the winning move is in the count.
  EXPECT_TRUE(s.Game()->Board()->IsSolved());
  EXPECT_EQ(s.Session().Moves(), static_cast<int>(keys.size()));
  EXPECT_EQ(s.Text(66, 24, 13), "    00:00" + IntToStr(static_cast<int>(keys.size()), 4));
  EXPECT_EQ(s.Text(17, 8, 45), "╔═[■]═══════════ Informatie ════════════════╗");
  EXPECT_EQ(s.Text(20, 10, 40), std::string(15, ' ') + "Goed zo !" + std::string(16, ' '));
  EXPECT_EQ(s.Text(20, 12, 40),
            std::string(10, ' ') + "Andere beginstand ?" + std::string(11, ' '));
  // The clock runs on under the prompt.
  s.Advance(3000);
  EXPECT_EQ(s.Text(66, 24, 9), "    00:03");
  // "Nee": the same start again, count and clock at zero.
  s.Key('n');
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Info(), "    00:00   0");
  EXPECT_FALSE(s.Session().Clock().Running());
  // Over it, the news of the first record on this board size.
  EXPECT_NE(s.Row(10).find("Nieuw record !"), std::string::npos) << s.Row(10);
  s.Key(kbEnter);

  // Solve again and answer "Ja": a new 3x3 board.
  for (uint16_t k : keys) s.Key(k);
  ASSERT_TRUE(s.Game()->Board()->IsSolved());
  s.Key(kbEnter);  // the focused "Ja"
  EXPECT_EQ(s.Session().Settings().BoardSize, 3);
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
  EXPECT_EQ(s.Info(), "    00:00   0");
}

// The answers to the solved prompt: "Ja" starts another board, "Nee", Esc and the close icon
// bring back the same start; every answer leaves count and clock at zero.
TEST(SolvedPrompt, JaGivesANewBoardTheOthersTheSameStart) {
  const std::vector<int> start = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15};
  struct Case {
    const char* answer;
    std::function<void(GameScenario&)> give;
    bool newBoard;
  } const cases[] = {
      {"Ja by its letter", [](GameScenario& g) { g.Key('j'); }, true},
      {"Ja by Enter", [](GameScenario& g) { g.Key(kbEnter); }, true},
      {"Nee by its letter", [](GameScenario& g) { g.Key('n'); }, false},
      {"Esc", [](GameScenario& g) { g.Key(kbEsc); }, false},
      {"close icon", [](GameScenario& g) { g.Click(20, 8); }, false},
  };
  for (const Case& c : cases) {
    GameScenario g;
    g.StartGame();
    g.SetBoard(start);
    g.Key(kbLeft);
    ASSERT_TRUE(g.Game()->Board()->IsSolved()) << c.answer;
    ASSERT_EQ(g.Text(33, 8, 12), " Informatie ") << c.answer;
    g.Advance(2000);
    c.give(g);
    EXPECT_NE(g.Text(33, 8, 12), " Informatie ") << c.answer;
    EXPECT_EQ(g.Values() != start, c.newBoard) << c.answer;
    EXPECT_FALSE(g.Game()->Board()->IsSolved()) << c.answer;
    EXPECT_EQ(g.Session().Settings().BoardSize, 4) << c.answer;
    EXPECT_EQ(g.Session().Moves(), 0) << c.answer;
    EXPECT_EQ(g.Info(), "    00:00   0") << c.answer;
  }
}

TEST_F(GameDialogs, EscOnThePromptRestarts) {
  s.SetBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15});
  s.Key(kbLeft);
  ASSERT_TRUE(s.Game()->Board()->IsSolved());
  s.Key(kbEsc);
  EXPECT_EQ(s.Values(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15}));
  EXPECT_EQ(s.Session().Moves(), 0);
}

TEST_F(GameDialogs, ClickThatSolvesOpensThePrompt) {
  s.SetBoard({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15});
  s.ClickTile(4, 4);
  EXPECT_TRUE(s.Game()->Board()->IsSolved());
  EXPECT_EQ(s.Text(33, 8, 12), " Informatie ");
  s.Key('n');
  EXPECT_FALSE(s.Game()->Board()->IsSolved());
}

TEST_F(GameDialogs, PauseBeforeTheFirstMoveKeepsTheClockAtZero) {
  s.Key(kbAltP);
  EXPECT_TRUE(s.Session().Paused());
  EXPECT_FALSE(s.Game()->Board()->GetState(sfVisible));
  // No tile shows anywhere on the window's rows outside the box.
  for (int y = 2; y < 23; ++y) {
    std::string row = s.Text(1, y, 16) + s.Text(62, y, 17);
    EXPECT_EQ(row.find_first_not_of(' '), std::string::npos) << "row " << y;
  }
  EXPECT_EQ(s.Text(37, 11, 5), "PAUZE");
  s.Advance(5000);
  s.Key(kbEnter);
  EXPECT_FALSE(s.Session().Paused());
  EXPECT_TRUE(s.Game()->Board()->GetState(sfVisible));
  EXPECT_FALSE(s.Session().Clock().Running());
  EXPECT_EQ(s.Info(), "    00:00   0");
}

TEST_F(GameDialogs, PauseStopsTheShownTime) {
  s.SetBoard({1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  std::vector<std::string> before;
  s.Key(kbLeft);
  s.Advance(4000);
  for (int y = 1; y < 24; ++y) before.push_back(s.Row(y));
  s.Command(cmPause);
  s.Advance(60000);
  EXPECT_EQ(s.Info(), "    00:04   1");
  s.Key(kbEsc);
  for (int y = 1; y < 24; ++y) EXPECT_EQ(s.Row(y), before[y - 1]) << "row " << y;
  s.Advance(1000);
  EXPECT_EQ(s.Info(), "    00:05   1");
}

TEST_F(GameDialogs, SettingsDialogShowsTheCurrentSettings) {
  OpenSettings();
  ASSERT_TRUE(SettingsOpen());
  EXPECT_EQ(s.Text(kSettingsX, kSettingsY, 50),
            "╔═[■]══════════════ Instelling ══════════════════╗");
  EXPECT_EQ(s.Text(kSettingsX + 2, kSettingsY + 2, 28), "│Aantal vakken             │");
  EXPECT_EQ(s.Text(kSettingsX + 3, kSettingsY + 4, 8), " (•) 4x4");
  EXPECT_EQ(s.Text(kSettingsX + 3, kSettingsY + 3, 8), " ( ) 3x3");
  EXPECT_EQ(s.Text(kSettingsX + 3, kSettingsY + 9, 23), " [X] Spel moet uitkomen");
  EXPECT_EQ(s.Text(kSettingsX + 3, kSettingsY + 11, 20), " [X] Speeltijd tonen");
  // The focus is on the size buttons: Down moves the mark to 5x5.
  s.Key(kbDown);
  EXPECT_EQ(s.Text(kSettingsX + 3, kSettingsY + 5, 8), " (•) 5x5");
  s.Key(kbEsc);
  EXPECT_FALSE(SettingsOpen());
  EXPECT_EQ(s.Session().Settings().BoardSize, 4);
}

TEST(GameSettings, Answers) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int size;
    bool newGame, showMoves, showTime;
    const char* info;
  } cases[] = {
      {"cancel button", {'5', kbTab, kbTab, kbTab, kbEnter}, 4, false, true, true, nullptr},
      {"esc", {'5', kbEsc}, 4, false, true, true, nullptr},
      {"ok unchanged", {kbEnter}, 4, false, true, true, nullptr},
      {"display only", {'s', 't', kbEnter}, 4, false, false, false, "             "},
      {"moves off", {'s', kbEnter}, 4, false, false, true, nullptr},
      {"size", {'5', kbEnter}, 5, true, true, true, "    00:00   0"},
      {"solvability", {'u', kbEnter}, 4, true, true, true, "    00:00   0"},
      {"size and display", {'3', 't', kbEnter}, 3, true, true, false, "            0"},
  };
  for (const Case& c : cases) {
    GameScenario g;
    g.StartGame();
    g.SetBoard({1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    g.Key(kbLeft);
    TBoard* board = g.Game()->Board();
    std::vector<int> values = g.Values();
    g.Command(cmSettings);
    for (uint16_t k : c.keys) g.Key(k);
    EXPECT_EQ(g.Session().Settings().BoardSize, c.size) << c.name;
    EXPECT_EQ(g.Game()->Board() != board || g.Values() != values, c.newGame) << c.name;
    EXPECT_EQ(g.Session().Moves(), c.newGame ? 0 : 1) << c.name;
    EXPECT_EQ(g.Session().Settings().ShowMoves, c.showMoves) << c.name;
    EXPECT_EQ(g.Session().Settings().ShowTime, c.showTime) << c.name;
    if (c.info) {
      EXPECT_EQ(g.Info(), c.info) << c.name;
    }
  }
}

// Each setting goes into the dialog as it is and comes back unchanged through "OK": every
// combination of the three options, with each board size.
TEST(GameSettings, EachSettingRoundTripsThroughTheDialog) {
  for (int16_t size = 3; size <= 5; ++size) {
    for (int bits = 0; bits < 8; ++bits) {
      const bool mustSolve = bits & 1, showMoves = bits & 2, showTime = bits & 4;
      const std::string at = std::to_string(size) + " bits " + std::to_string(bits);
      GameScenario g;
      g.StartGame();
      g.ChangeSettings([&](TGameSettings& settings) {
        settings = {size, mustSolve, showMoves, showTime};
      });
      g.OnProgram([&] { g.Game()->NewGame(); });
      TBoard* board = g.Game()->Board();
      const uint32_t generation = g.Session().Generation();
      std::vector<int> values = g.Values();
      g.Command(cmSettings);
      const int x = kSettingsX + 3, y = kSettingsY;
      for (int16_t k = 3; k <= 5; ++k)
        EXPECT_EQ(g.Text(x, y + k, 8), std::string(k == size ? " (•) " : " ( ) ") +
                                           std::to_string(k) + "x" + std::to_string(k))
            << at;
      auto mark = [](bool on) { return std::string(on ? " [X] " : " [ ] "); };
      EXPECT_EQ(g.Text(x, y + 9, 23), mark(mustSolve) + "Spel moet uitkomen") << at;
      EXPECT_EQ(g.Text(x, y + 10, 26), mark(showMoves) + "Aantal stappen tonen ") << at;
      EXPECT_EQ(g.Text(x, y + 11, 20), mark(showTime) + "Speeltijd tonen") << at;
      g.Key(kbEnter);
      ASSERT_NE(g.Text(kSettingsX + 19, kSettingsY, 12), " Instelling ") << at;
      EXPECT_EQ(g.Session().Settings().BoardSize, size) << at;
      EXPECT_EQ(g.Session().Settings().MustSolve, mustSolve) << at;
      EXPECT_EQ(g.Session().Settings().ShowMoves, showMoves) << at;
      EXPECT_EQ(g.Session().Settings().ShowTime, showTime) << at;
      // The same game goes on.
      EXPECT_EQ(g.Game()->Board(), board) << at;
      EXPECT_EQ(g.Session().Generation(), generation) << at;
      EXPECT_EQ(g.Values(), values) << at;
    }
  }
}

// The dialog stands at desktop (15, 4) on every screen, also where centring would put it
// elsewhere (on 100 x 40 at (25, 12)).
TEST(GameSettings, DialogStaysAtItsPlace) {
  for (auto [w, h] : {std::pair{100, 40}, {80, 25}, {66, 20}}) {
    GameScenario g(w, h);
    g.StartGame();
    g.Command(cmSettings);
    EXPECT_EQ(g.Text(kSettingsX, kSettingsY, 50),
              "╔═[■]══════════════ Instelling ══════════════════╗")
        << w << "x" << h;
    EXPECT_EQ(g.Text(kSettingsX, kSettingsY + 13, 1), "╚") << w << "x" << h;
    g.Key(kbEsc);
  }
}

TEST_F(GameDialogs, UntickingSolvabilityGivesAPermutation) {
  OpenSettings();
  s.Key('u');
  s.Key(kbEnter);
  EXPECT_FALSE(s.Session().Settings().MustSolve);
  std::vector<int> v = s.Values(), sorted = v;
  std::sort(sorted.begin(), sorted.end());
  for (int k = 0; k < 16; ++k) EXPECT_EQ(sorted[k], k);
  // The next 3x3 board is the permutation of the draws, not a shuffle: with every draw 0,
  // the worked example.
  OpenSettings();
  s.Key('3');
  int moveDraws = 0;
  s.OnProgram([&] {
    SetRandomOverride([&](int m) {
      if (m == 4) return kEndingShuffle[moveDraws++ % 6];
      return 0;
    });
  });
  s.Key(kbEnter);
  s.OnProgram([] { SetRandomOverride(nullptr); });
  EXPECT_EQ(s.Values(), (std::vector<int>{4, 7, 5, 1, 0, 2, 6, 3, 8}));
  EXPECT_EQ(moveDraws, 0);
}

TEST_F(GameDialogs, EnterOnCancelCancels) {
  OpenSettings();
  s.Key('5');
  // Radio buttons, check boxes, OK, Annuleren.
  for (int i = 0; i < 3; ++i) s.Key(kbTab);
  s.Key(kbEnter);
  EXPECT_EQ(s.Session().Settings().BoardSize, 4);
  // Enter with the focus on the check boxes presses OK.
  OpenSettings();
  s.Key('5');
  s.Key(kbTab);
  s.Key(kbEnter);
  EXPECT_EQ(s.Session().Settings().BoardSize, 5);
}

TEST_F(GameDialogs, CloseIconCancels) {
  OpenSettings();
  s.Key('3');
  s.Click(kSettingsX + 3, kSettingsY);
  EXPECT_FALSE(SettingsOpen());
  EXPECT_EQ(s.Session().Settings().BoardSize, 4);
}

TEST_F(GameDialogs, ClickingControls) {
  OpenSettings();
  s.Click(kSettingsX + 6, kSettingsY + 5);   // "5x5"
  s.Click(kSettingsX + 40, kSettingsY + 4);  // OK
  EXPECT_EQ(s.Session().Settings().BoardSize, 5);
  EXPECT_EQ(s.Game()->Board()->GetBounds(), TRect(15, 1, 66, 22));
}

TEST_F(GameDialogs, ExplainDialog) {
  s.Key(kbF1);
  // Desktop (15, 4) to (65, 18): screen rows 5 to 18.
  EXPECT_EQ(s.Text(15, 5, 50), "╔═[■]════════════════ Uitleg ════════════════════╗");
  // Seven rows of text, wrapped at word boundaries to 46 columns.
  const char* rows[] = {"Klik een getal naast het lege vak aan om het",
                        "op te schuiven, of gebruik de pijltoetsen.",
                        "",
                        "Zorg dat de getallen oplopend genummerd komen",
                        "te staan, in rijen van links naar rechts en",
                        "van boven naar beneden, met het lege vakje",
                        "rechtsonder.",
                        ""};
  for (int i = 0; i < 8; ++i) {
    std::string row = rows[i];
    EXPECT_EQ(s.Text(17, 7 + i, 46), row + std::string(46 - row.size(), ' ')) << i;
  }
  // The OK button at (20, 11) in the dialog.
  EXPECT_EQ(s.Text(35, 16, 10), "   OK    ▄");
  std::vector<int> values = s.Values();
  // While it is open, status keys and menu keys do nothing.
  s.Key(kbAltX);
  s.Key(kbAltP);
  s.Key(kbF1);
  EXPECT_FALSE(s.Finished());
  EXPECT_FALSE(s.Session().Paused());
  s.Key('k');
  EXPECT_EQ(s.Values(), values);
  EXPECT_NE(s.Text(15, 5, 10), "╔═[■]═════");
  // Twice in a row, closed by Esc and by the close icon.
  s.Key(kbF1);
  EXPECT_EQ(s.Text(15, 5, 10), "╔═[■]═════");
  s.Key(kbEsc);
  s.Key(kbF1);
  s.Click(18, 5);
  EXPECT_NE(s.Text(15, 5, 10), "╔═[■]═════");
}

TEST_F(GameDialogs, AboutDialog) {
  s.Command(cmAbout);
  // Desktop (20, 5) to (60, 17): screen rows 6 to 17; text from column 22, row 8.
  EXPECT_EQ(s.Text(20, 6, 40), "╔═[■]═════════ Informatie ═════════════╗");
  // The version, the address and the web site as the build was configured, centred.
  const std::string version = "GETORDE v" GETORDE_VERSION, contact = GETORDE_CONTACT,
                    site = GETORDE_HOMEPAGE;
  EXPECT_NE(contact.find('@'), std::string::npos) << contact;
  EXPECT_EQ(site.rfind("https://", 0), 0u) << site;
  const auto centred = [](const std::string& text) {
    size_t left = (36 - text.size()) / 2;
    return std::string(left, ' ') + text + std::string(36 - left - text.size(), ' ');
  };
  EXPECT_EQ(s.Text(22, 8, 36), centred(version));
  EXPECT_EQ(s.Text(22, 10, 36), std::string(36, ' '));
  EXPECT_EQ(s.Text(22, 12, 36), centred(contact));
  EXPECT_EQ(s.Text(22, 13, 36), centred(site));
  EXPECT_EQ(s.Text(35, 15, 10), "   OK    ▄");
  s.Key(kbEnter);
  EXPECT_NE(s.Text(20, 6, 10), "╔═[■]═════");
}

TEST(TextDialog, OddSizesAndOddDesktops) {
  GameScenario s(79, 25);
  s.StartGame();
  TRect bounds;
  s.OnProgram([&] {
    TTextDialog d(41, 13, "x", "y");
    bounds = d.GetBounds();
  });
  // CX = 79 / 2 = 39; 41 / 2 = 20; CY = 23 / 2 = 11; 13 / 2 = 6.
  EXPECT_EQ(bounds, TRect(19, 5, 59, 17));
  s.OnProgram([&] {
    TTextDialog d(50, 14, "x", "y");
    bounds = d.GetBounds();
  });
  EXPECT_EQ(bounds, TRect(14, 4, 64, 18));
}

}  // namespace
