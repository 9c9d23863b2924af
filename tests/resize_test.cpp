// Resizing the screen while a menu, a message box or a dialog is open: down to 1x1 and up to
// 300x100, then back. Nothing of the game is lost, every view stays where it belongs, the
// screen buffer keeps the driver's size, and once the menu or dialog is closed the screen is
// what it would have been without the resizes.
#include <gtest/gtest.h>

#include <functional>

#include "app/menus.h"
#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"

namespace {

using namespace app_checks;

// Everything of the game that a resize must keep.
std::string GameState(GameScenario& s) {
  const TGameSession& game = s.Session();
  const TGameSettings& o = game.Settings();
  std::string out = "size " + std::to_string(o.BoardSize) + (o.MustSolve ? " solvable" : "") +
                    (o.ShowMoves ? " moves" : "") + (o.ShowTime ? " time" : "") +
                    (game.Paused() ? " paused" : "") + "; values";
  for (int v : s.Values()) out += " " + std::to_string(v);
  out += "; start";
  for (int k = 1; k <= game.Start().CellCount(); ++k)
    out += " " + std::to_string(game.Start().AtCell(k));
  out += "; path";
  for (TMove m : game.FullPath()) out += " " + std::to_string(m);
  out += "; moves " + std::to_string(game.Moves()) + "; clock " +
         std::to_string(game.Clock().Ms()) + (game.Clock().Running() ? " running" : " stopped") +
         " at " + std::to_string(game.Clock().LastReading());
  return out;
}

std::vector<std::string> Screen(const GameScenario& s) {
  std::vector<std::string> rows;
  for (int y = 0; y < s.Driver.Screen().Height; ++y) rows.push_back(s.Row(y));
  return rows;
}

// A board one move (kbLeft) from solved, with the hole at (4, 3).
const std::vector<int> kNearlySolved = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 15};

// A game in progress: one move made and a minute of play on the clock.
void Prepare(GameScenario& s) {
  s.StartGame();
  s.SetBoard(kNearlySolved);
  s.Key(kbRight);  // 14 moves right; the hole is at (4, 2)
  s.Advance(65000);
}

// Closes whatever is open with Esc.
void CloseAll(GameScenario& s) {
  for (int i = 0; i < 4 && TopKind() != TTop::App; ++i) s.Key(kbEsc);
}

struct OpenCase {
  const char* name;
  std::function<void(GameScenario&)> open;
  TTop kind;
  bool closingChangesTheGame;  // the solved prompt: Esc plays the same start again
};

const OpenCase kCases[] = {
    {"menu bar (F10)", [](GameScenario& s) { s.Key(kbF10); }, TTop::Menu, false},
    {"game menu",
     [](GameScenario& s) {
       s.Keys({kbAltS, kbDown, kbDown});
     },
     TTop::Menu, false},
    {"help menu", [](GameScenario& s) { s.Key(kbAltH); }, TTop::Menu, false},
    {"pause box", [](GameScenario& s) { s.Key(kbAltP); }, TTop::PausePrompt, false},
    {"solved prompt",
     [](GameScenario& s) {
       s.Keys({kbLeft, kbLeft});
     },
     TTop::SolvedPrompt, true},
    {"settings", [](GameScenario& s) { s.Command(cmSettings); }, TTop::Settings, false},
    {"settings, changed",
     [](GameScenario& s) {
       s.Command(cmSettings);
       s.Keys({'5', kbTab, 's'});
     },
     TTop::Settings, false},
    {"explanation", [](GameScenario& s) { s.Key(kbF1); }, TTop::Explain, false},
    {"about box", [](GameScenario& s) { s.Command(cmAbout); }, TTop::About, false},
};

const TPoint kSizes[] = {{1, 1}, {2, 2}, {10, 5}, {300, 100}, {1, 100}, {300, 1}, {80, 25}};

TEST(ResizeWhileOpen, NothingIsLostAndTheScreenComesBack) {
  for (const OpenCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Without resizes: the screen before opening, and after closing.
    std::vector<std::string> before, reference;
    std::string referenceState;
    {
      GameScenario s;
      Prepare(s);
      before = Screen(s);
      c.open(s);
      ASSERT_EQ(TopKind(), c.kind);
      CloseAll(s);
      reference = Screen(s);
      referenceState = GameState(s);
      if (!c.closingChangesTheGame) {
        EXPECT_EQ(reference, before);
      }
    }

    GameScenario s;
    Prepare(s);
    EXPECT_EQ(Screen(s), before);
    c.open(s);
    const std::string state = GameState(s);
    const std::vector<std::string> open = Screen(s);
    for (TPoint size : kSizes) {
      s.Resize(size.X, size.Y);
      std::string at = std::to_string(size.X) + "x" + std::to_string(size.Y);
      EXPECT_EQ(TopKind(), c.kind) << at;
      EXPECT_EQ(CheckLayout(size), "") << at;
      EXPECT_EQ(CheckGame(), "") << at;
      EXPECT_EQ(GameState(s), state) << at;
      EXPECT_EQ(s.Driver.Screen().Width, size.X) << at;
      EXPECT_EQ(s.Driver.Screen().Height, size.Y) << at;
    }
    // Back at 80x25 with the same view open, as it was before the resizes.
    std::vector<std::string> reopened = Screen(s);
    for (int y = 0; y < 25; ++y) EXPECT_EQ(reopened[y], open[y]) << "open, row " << y;
    CloseAll(s);
    EXPECT_EQ(TopKind(), TTop::App);
    EXPECT_EQ(GameState(s), referenceState);
    std::vector<std::string> after = Screen(s);
    for (int y = 0; y < 25; ++y) EXPECT_EQ(after[y], reference[y]) << "closed, row " << y;
  }
}

// On a tiny screen the game waits: the clock runs on, but an arrow key moves nothing, as the
// board cannot be seen. Back at the old size the board is as it was and moves again.
TEST(ResizeWhileOpen, ATinyScreenKeepsTheGameWaiting) {
  GameScenario s;
  Prepare(s);
  const std::vector<int> before = s.Values();
  s.Resize(3, 2);
  s.Key(kbLeft);
  s.Advance(2000);
  EXPECT_EQ(CheckLayout(TPoint{3, 2}), "");
  EXPECT_EQ(CheckGame(), "");
  EXPECT_EQ(s.Session().Moves(), 1);
  EXPECT_EQ(s.Session().Clock().Seconds(), 67);
  s.Resize(80, 25);
  EXPECT_EQ(s.Info(), "    01:07   1");
  EXPECT_EQ(s.Values(), before);
  s.Key(kbLeft);  // 14 back to (4, 2)
  EXPECT_EQ(s.Session().Moves(), 2);
  EXPECT_EQ(s.Values(), kNearlySolved);
}

}  // namespace
