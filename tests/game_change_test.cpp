// Scenario tests of what a change of the game leaves behind: every way the game changes
// ("Ja" and "Nee" at the solved prompt, Beginstand, Nieuw spel, a new size, Zet terug) after
// every state of the computer's help (a marked tile, a running search, Oplossen, an answer
// not yet taken): nothing of the old game may show or act afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace {

using app_checks::TopKind;
using app_checks::TTop;

// The ordered board of size n with `moves` made on it, row by row.
std::vector<int> Moved(int16_t n, std::initializer_list<TMove> moves) {
  TPuzzle p(n);
  for (TMove m : moves) p.Slide(m);
  std::vector<int> v;
  for (int k = 1; k <= p.CellCount(); ++k) v.push_back(p.AtCell(k));
  return v;
}

// Two moves from solved: Up, then Left order it.
const std::initializer_list<TMove> kTwoAway = {mvRight, mvDown};
// One of the hardest 3x3 boards: 31 moves from the ordered one.
const std::vector<int> kFar3 = {8, 6, 7, 2, 5, 4, 3, 0, 1};

// A game with a cache folder of its own, so that the first search on 4x4 builds its tables
// and is seen thinking for a while.
struct FreshGame {
  FreshGame() : Cache("XDG_CACHE_HOME", Dir.Path) { s.StartGame(); }
  TempDir Dir;
  ScopedEnv Cache;
  GameScenario s;
};

// What is left of the game's display and help: empty when nothing is.
std::string Leftovers(GameScenario& s) {
  std::string left;
  TBoard* b = s.Game()->Board();
  for (int r = 1; r <= b->BoardSize; ++r) {
    for (int c = 1; c <= b->BoardSize; ++c) {
      if (b->Tiles[r][c]->Marked)
        left += " tile (" + std::to_string(r) + "," + std::to_string(c) + ") marked";
      TPoint at = s.TileCell(r, c);
      if (b->Tiles[r][c]->Value > 0 && s.Attr(at.X, at.Y) == 0x30)
        left += " tile (" + std::to_string(r) + "," + std::to_string(c) + ") drawn marked";
    }
  }
  if (b->MarkedCell().Row != 0) left += " a marked cell";
  if (s.Game()->Assist().Thinking()) left += " thinking";
  if (s.Game()->Assist().Playing()) left += " Oplossen";
  if (s.Row(24).find("Denkt") != std::string::npos) left += " 'Denkt' shown";
  return left;
}

// The help's state before the change.
enum class THelp { Mark, Thinking, Oplossen, Pending };

struct TState {
  const char* name;
  THelp help;
};
const TState kStates[] = {{"a marked tile", THelp::Mark},
                          {"a running search", THelp::Thinking},
                          {"Oplossen", THelp::Oplossen},
                          {"an answer not yet taken", THelp::Pending}};

struct TChange {
  const char* name;
  bool atPrompt;    // made by answering the solved prompt
  uint16_t answer;  // the key that answers it
  // Made by the player (keys, commands, the settings); `direct` on the program's thread.
  std::function<void(GameScenario&)> byPlayer;
  std::function<void(TGameWindow*)> direct;
};

void OtherSize(TGameWindow* g) {
  TGameSettings settings = g->Session().Settings();
  settings.BoardSize = settings.BoardSize == 3 ? 4 : 3;
  g->ApplySettings(settings);
}

const TChange kChanges[] = {
    {"Ja", true, 'j', [](GameScenario& s) { s.Key('j'); }, nullptr},
    {"Nee", true, 'n', [](GameScenario& s) { s.Key('n'); }, nullptr},
    {"Beginstand", false, 0, [](GameScenario& s) { s.Command(cmRestart); },
     [](TGameWindow* g) { g->Restart(); }},
    {"Nieuw spel", false, 0, [](GameScenario& s) { s.Command(cmNewGame); },
     [](TGameWindow* g) { g->NewGame(); }},
    {"a new size", false, 0, [](GameScenario& s) { s.OnProgram([&] { OtherSize(s.Game()); }); },
     OtherSize},
    // Chosen in the menu: the key alone only stops Oplossen.
    {"Zet terug", false, 0, [](GameScenario& s) { s.Command(cmUndo); },
     [](TGameWindow* g) { g->Undo(); }},
};

// Brings the game into `state` with at least one move made, makes `change`, and returns what
// is left of the old game's help, then and two seconds later.
std::string ChangeAfter(const TState& state, const TChange& change) {
  FreshGame f;
  GameScenario& s = f.s;
  auto await = [&] { s.OnProgram([&] { s.Game()->Assist().WaitForSearch(); }); };
  const int16_t n = state.help == THelp::Thinking ? 4 : 3;
  s.NewGameOfSize(n);
  if (state.help == THelp::Oplossen) {
    s.SetBoard(kFar3);
    s.Command(cmSolve);
    await();
    if (!s.Game()->Assist().Playing() || s.Session().Moves() != 1) return "Oplossen did not play";
    if (change.atPrompt) {
      // Oplossen makes the winning move itself.
      for (int i = 0; i < 40 && TopKind() != TTop::SolvedPrompt; ++i) s.Advance(150);
    }
  } else if (state.help == THelp::Mark) {
    s.SetBoard(Moved(n, kTwoAway));
    s.Key(kbAltT);
    await();
    if (s.Game()->Board()->MarkedCell().Row == 0) return "no tile marked";
    if (change.atPrompt) s.Key(kbLeft);  // the winning move, while the tip's mark shows
  } else if (state.help == THelp::Thinking || change.atPrompt) {
    // On 4x4 the first search builds its tables: the computer is seen thinking.
    if (n != 4) s.NewGameOfSize(4);
    s.SetBoard(Moved(4, kTwoAway));
    s.Key(kbUp);
    s.Key(kbAltT);
    if (!s.Game()->Assist().Thinking()) return "not thinking";
    if (change.atPrompt) s.Key(kbLeft);  // the winning move, while the computer thinks
    if (state.help == THelp::Pending) {
      // The answer comes and waits behind the prompt, which is answered at once: a pending
      // answer behind a box keeps the event loop from waiting for input.
      std::string why;
      s.OnProgram([&] {
        s.Game()->Assist().WaitForSearch();
        if (!s.Game()->Assist().Thinking()) why = "the answer did not wait";
        s.Driver.PushKey(change.answer);
      });
      if (!why.empty()) return why;
    }
  } else {
    // The answer is there, and the game changes before it is taken.
    s.SetBoard(Moved(n, kTwoAway));
    s.Key(kbUp);
    std::string why;
    s.OnProgram([&] {
      s.Game()->Assist().Tip();
      s.Game()->Assist().WaitForSearch();
      if (s.Session().Moves() != 1) why = "the tip moved at once";
      change.direct(s.Game());
    });
    if (!why.empty()) return why;
  }
  if (state.help != THelp::Pending) {
    if (change.atPrompt && TopKind() != TTop::SolvedPrompt) return "no solved prompt";
    change.byPlayer(s);
  }
  // A game solved by the player's own moves may bring the news of a record.
  for (int box = 0; box < 3 && TopKind() == TTop::OtherDialog; ++box) s.Key(kbEnter);
  if (TopKind() != TTop::App) return "a box is open";
  std::string left = Leftovers(s);
  const int moves = s.Session().Moves();
  const std::vector<int> values = s.Values();
  s.Advance(2000);
  left += Leftovers(s);
  if (s.Session().Moves() != moves || s.Values() != values) left += " a move came late";
  if (TopKind() != TTop::App) left += " a box opened";
  return left;
}

TEST(GameChange, NothingOfTheOldGamesHelpIsLeft) {
  for (const TChange& change : kChanges) {
    for (const TState& state : kStates) {
      EXPECT_EQ(ChangeAfter(state, change), "") << change.name << " after " << state.name;
    }
  }
}

// As the player tried it: Alt+T until "Goed zo !", then "Nee" at once; the replayed start and
// later hand moves show no tile in the Tip colour.
TEST(GameChange, TipsUntilSolvedThenNeeLeaveNoMarkedTile) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kFar3);
  for (int press = 0; press < 40 && TopKind() != TTop::SolvedPrompt; ++press) {
    s.Key(kbAltT);
    s.OnProgram([&] { s.Game()->Assist().WaitForSearch(); });
  }
  ASSERT_EQ(TopKind(), TTop::SolvedPrompt);
  s.Key('n');
  ASSERT_EQ(TopKind(), TTop::App);
  EXPECT_EQ(s.Values(), kFar3);
  EXPECT_EQ(Leftovers(s), "");
  // Three hand moves over 18 seconds: whatever number enters a cell is drawn plain.
  for (uint16_t key : {kbLeft, kbDown, kbRight}) {
    s.Advance(6000);
    s.Key(key);
    EXPECT_EQ(Leftovers(s), "") << "after key " << key;
  }
  EXPECT_EQ(s.Session().Moves(), 3);
  // The replay of the same start is still a helped game.
  EXPECT_TRUE(s.Session().Assisted());
}

TEST(GameChange, TipThenBeginstandWithinASecondLeavesNoMarkedTile) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kFar3);
  s.Key(kbAltT);
  s.OnProgram([&] { s.Game()->Assist().WaitForSearch(); });
  ASSERT_NE(s.Game()->Board()->MarkedCell().Row, 0);
  s.Advance(300);
  s.Key(kbAltS);
  s.Key('b');
  EXPECT_EQ(s.Values(), kFar3);
  EXPECT_EQ(Leftovers(s), "");
  s.Key(kbLeft);
  s.Advance(2000);
  EXPECT_EQ(Leftovers(s), "");
  EXPECT_EQ(s.Session().Moves(), 1);
}

}  // namespace
