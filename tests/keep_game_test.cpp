// Zet opnieuw, the Extra items that cannot act now, and the game kept by one run of the whole
// program and taken up by the next, on the headless driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/game_record.h"
#include "core/saved_game.h"
#include "game/commands.h"
#include "support/app_checks.h"
#include "support/game_fixture.h"

namespace {

using app_checks::TopKind;
using app_checks::TTop;

const std::vector<int> kStart3 = {1, 2, 3, 4, 0, 5, 6, 7, 8};  // the hole in the middle

// The attribute of the second letter of an item's text in the open Extra menu (never a hot
// letter).
uint8_t ExtraItemAttr(GameScenario& s, int row) {
  return s.Attr(10, row);
}

std::string StateFile() {
  return std::string(std::getenv("XDG_STATE_HOME")) + "/getorde/game";
}

TEST(Redo, MakesTheMovesTakenBackAgainUntilAnotherMove) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kStart3);
  s.Keys({kbLeft, kbUp});
  const std::vector<int> after = s.Values();
  s.Keys({kbAltBack, kbAltBack});
  EXPECT_EQ(s.Values(), kStart3);
  s.Key(kbAltR);
  s.Key(kbAltR);
  EXPECT_EQ(s.Values(), after);
  EXPECT_EQ(s.Session().Moves(), 6);  // each counts, like Zet terug
  // Nothing more to redo: the key does nothing.
  s.Key(kbAltR);
  EXPECT_EQ(s.Session().Moves(), 6);
  // Another move forgets what could be redone.
  s.Key(kbAltBack);
  s.Key(kbRight);
  ASSERT_TRUE(s.Session().RedoMoves().empty());
  const std::vector<int> now = s.Values();
  s.Key(kbAltR);
  EXPECT_EQ(s.Values(), now);
  EXPECT_EQ(s.Session().Moves(), 8);
  // Chosen from the menu as well.
  s.Key(kbAltBack);
  s.Keys({kbAltE, kbDown, kbDown, kbDown, kbEnter});  // from Tip to Zet opnieuw
  EXPECT_EQ(s.Values(), now);
  EXPECT_EQ(s.Session().Moves(), 10);
}

TEST(Redo, ItemsThatCannotActAreShownDisabledAndDoNothing) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kStart3);
  // The rows of the open Extra menu: Tip 2, Oplossen 3, Zet terug 4, Zet opnieuw 5.
  s.Key(kbAltE);
  ASSERT_EQ(TopKind(), TTop::Menu);
  const uint8_t enabled = ExtraItemAttr(s, 3);
  const uint8_t tipEnabled = ExtraItemAttr(s, 2);  // the item the menu opens on
  EXPECT_NE(ExtraItemAttr(s, 4), enabled);         // nothing to take back
  EXPECT_NE(ExtraItemAttr(s, 5), enabled);         // nothing to redo
  EXPECT_EQ(ExtraItemAttr(s, 4), ExtraItemAttr(s, 5));
  // Its letter does not choose a disabled item.
  s.Key('z');
  EXPECT_EQ(TopKind(), TTop::Menu);
  s.Key(kbEsc);
  s.Key(kbEsc);
  s.Key(kbAltBack);
  s.Command(cmRedo);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_EQ(s.Values(), kStart3);

  s.Keys({kbLeft, kbUp});
  s.Key(kbAltBack);
  s.Key(kbAltE);
  EXPECT_EQ(ExtraItemAttr(s, 4), enabled);  // a move to take back again
  EXPECT_EQ(ExtraItemAttr(s, 5), enabled);  // and the one taken back to redo
  s.Key(kbEsc);
  s.Key(kbEsc);

  // On a solved board Tip and Oplossen cannot act.
  s.SetBoard({1, 2, 3, 4, 5, 6, 7, 8, 0});
  s.Key(kbAltE);
  EXPECT_NE(ExtraItemAttr(s, 2), tipEnabled);
  EXPECT_NE(ExtraItemAttr(s, 3), enabled);
  EXPECT_EQ(ExtraItemAttr(s, 6 + 1), enabled);  // Beste tijden still can
  s.Key(kbEsc);
  s.Key(kbEsc);
  s.Key(kbAltT);
  s.Command(cmSolve);
  EXPECT_EQ(TopKind(), TTop::App);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_FALSE(s.Game()->Assist().Thinking());
}

// One run plays, takes a move back and ends; the next takes the game up as it was.
TEST(KeepGame, TheNextRunTakesUpTheGameAsItWas) {
  std::vector<int> cells, start;
  TSavedGame saved;
  {
    GameScenario s;
    s.StartGame();
    s.NewGameOfSize(3);
    s.SetBoard(kStart3);
    s.Key(kbLeft);
    s.Advance(2500);
    s.Keys({kbUp, kbRight});
    s.Advance(1200);
    s.Key(kbAltBack);
    cells = s.Cells();
    s.OnProgram([&] { saved = RecordOf(s.Session()); });
    s.Key(kbAltX);
    ASSERT_TRUE(s.Finished());
  }
  std::ifstream in(StateFile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(ParseSavedGame(text, nullptr), saved);

  GameScenario next;
  next.KeepSavedGame = true;
  next.StartGame();
  EXPECT_EQ(next.Cells(), cells);
  EXPECT_EQ(RecordOf(next.Session()), saved);
  EXPECT_EQ(next.Session().Moves(), 4);
  EXPECT_EQ(next.Info(), "    00:03   4");
  // The clock waits for the next move.
  next.Advance(5000);
  EXPECT_EQ(next.Info(), "    00:03   4");
  // Beginstand is the start that was kept; the move taken back can be made again first.
  next.Key(kbAltR);
  EXPECT_EQ(next.Session().Moves(), 5);
  next.Command(cmRestart);
  std::vector<int> startCells = next.Cells();
  EXPECT_EQ(startCells, kStart3);
}

// A move and Alt+X in one burst of input, with no idle moment between them: the way out still
// writes the move.
TEST(KeepGame, TheWayOutWritesWhatCameJustBefore) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kStart3);
  s.Driver.PushKey(kbLeft);
  s.Key(kbAltX);
  ASSERT_TRUE(s.Finished());
  std::ifstream in(StateFile());
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<TSavedGame> game = ParseSavedGame(text, nullptr);
  ASSERT_TRUE(game && game->Game);
  EXPECT_EQ(game->Game->History, std::vector<TMove>{mvLeft});
}

// A change is written within two seconds, while the loop sleeps as when idle.
TEST(KeepGame, AMoveIsWrittenWithinTwoSeconds) {
  GameScenario s;
  s.StartGame();
  s.NewGameOfSize(3);
  s.SetBoard(kStart3);
  s.Advance(3000);
  s.Key(kbLeft);
  auto moves = [] {
    std::ifstream in(StateFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<TSavedGame> game = ParseSavedGame(text, nullptr);
    return game && game->Game ? static_cast<int>(game->Game->History.size()) : -1;
  };
  EXPECT_NE(moves(), 1);
  const int64_t polls = s.Driver.Polls;
  for (int i = 0; i < 20; ++i) s.Advance(100);
  EXPECT_EQ(moves(), 1);
  // Woken about once for each tick of the clock, nothing in between.
  EXPECT_LE(s.Driver.Polls - polls, 3 * 20);
}

// A second game running at once plays without saving, and says so once, in a box after the
// start; the same for a damaged file, which is moved aside.
TEST(KeepGame, WhatTheStoreHasToSayIsShownOnceAfterTheStart) {
  struct Case {
    const char* name;
    bool otherGame;
    const char* says;
  } cases[] = {
      {"another game owns the file", true, "Er speelt al een ander spel"},
      {"a damaged file", false, "onleesbaar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(std::string(std::getenv("XDG_STATE_HOME")) + "/getorde");
    std::optional<TGameStore> other;
    if (c.otherGame) {
      other.emplace(std::string(std::getenv("XDG_STATE_HOME")) + "/getorde");
      ASSERT_EQ(other->Claim(), TGameStore::TOwnership::Owner);
    } else {
      std::filesystem::create_directories(std::string(std::getenv("XDG_STATE_HOME")) + "/getorde");
      std::ofstream(StateFile()) << "getorde-game 1\nsize 9\n";
    }
    GameScenario s;
    s.KeepSavedGame = true;
    s.StartGame();
    ASSERT_EQ(TopKind(), TTop::OtherDialog);
    auto* box = dynamic_cast<TGroup*>(Application->TopView());
    ASSERT_NE(box, nullptr);
    EXPECT_NE(app_checks::StaticTextOf(box).find(c.says), std::string::npos)
        << app_checks::StaticTextOf(box);
    s.Key(kbEnter);
    EXPECT_EQ(TopKind(), TTop::App);
    // The game plays, and nothing more is said.
    s.Keys({kbLeft, kbUp, kbRight, kbDown});
    s.Advance(2500);
    EXPECT_EQ(TopKind(), TTop::App);
    EXPECT_GT(s.Session().Moves(), 0);
    s.Key(kbAltX);
    // Only the owner writes: the other game's file stays as it is.
    if (c.otherGame) {
      EXPECT_FALSE(std::filesystem::exists(StateFile()));
    }
  }
}

}  // namespace
