// The application shell as the player sees it: the menu bar with the title, the status line,
// and the menus driving the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/menus.h"
#include "game/commands.h"
#include "support/game_fixture.h"
#include "support/menu_app.h"
#include "ui/palettes.h"

namespace {

const uint8_t kMenuNormal = CAppColor[1];
const uint8_t kMenuShortcut = CAppColor[3];

TEST(AppShell, MenuBarAndStatusLineOnEightyColumns) {
  GameScenario s;
  s.StartGame();
  EXPECT_EQ(s.Text(0, 0, 20), "  Spel  Extra  Help ");
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  EXPECT_EQ(s.Text(31, 0, 1), " ");
  EXPECT_EQ(s.Text(48, 0, 1), " ");
  EXPECT_EQ(s.Attr(32, 0), kMenuNormal);
  EXPECT_EQ(s.Attr(2, 0), kMenuShortcut);  // the S of Spel
  EXPECT_EQ(s.Text(0, 24, 51), " F1 Uitleg  F10 Menu  Alt+P Pauze  Alt+X Afsluiten ");
  // Hot parts highlighted: "F1", "F10", "Alt+P", "Alt+X".
  for (int x : {1, 2, 12, 13, 14, 22, 26, 35, 39}) EXPECT_EQ(s.Attr(x, 24), kMenuShortcut) << x;
  for (int x : {0, 3, 4, 11, 15, 21, 27, 34, 41, 50}) EXPECT_EQ(s.Attr(x, 24), kMenuNormal) << x;
  EXPECT_EQ(s.Text(51, 24, 29), std::string(19, ' ') + "00:00   0 ");
}

// Every item of the game's menus chooses its own command, by its hot letter and by a click on
// it, and shows its name and key where it belongs.
TEST(AppShell, EveryMenuItemChoosesItsCommand) {
  struct Case {
    const char* name;
    uint16_t menuKey;
    int menuX;    // the menu's column on the bar
    char letter;  // the item's hot letter
    int row;      // the item's screen row in the open box
    const char* text;
    uint16_t command;
  } const cases[] = {
      {"Nieuw spel", kbAltS, 2, 'n', 2, "Nieuw spel", cmNewGame},
      {"Beginstand", kbAltS, 2, 'b', 3, "Beginstand", cmRestart},
      {"Pauze", kbAltS, 2, 'p', 4, "Pauze      Alt+P", cmPause},
      {"Instelling", kbAltS, 2, 'i', 6, "Instelling...", cmSettings},
      {"Afsluiten", kbAltS, 2, 'a', 8, "Afsluiten  Alt+X", cmQuit},
      {"Tip", kbAltE, 8, 't', 2, "Tip", cmTip},
      {"Oplossen", kbAltE, 8, 'o', 3, "Oplossen", cmSolve},
      {"Zet terug", kbAltE, 8, 'z', 4, "Zet terug  Alt+Backspace", cmUndo},
      // Its letter is Oplossen's, which comes first: chosen by Alt+R, the arrows or the mouse.
      {"Zet opnieuw", kbAltE, 8, 0, 5, "Zet opnieuw        Alt+R", cmRedo},
      {"Beste tijden", kbAltE, 8, 'b', 7, "Beste tijden...", cmBestTimes},
      {"Uitleg", kbAltH, 15, 'u', 2, "Uitleg  F1", cmExplain},
      {"Informatie", kbAltH, 15, 'i', 3, "Informatie", cmAbout},
  };
  for (bool byMouse : {false, true}) {
    for (const Case& c : cases) {
      if (!byMouse && c.letter == 0) continue;
      menu_app::Log log;
      {
        Scenario s;
        s.Start([&log] { return new menu_app::MenuApp(&log); });
        s.Key(c.menuKey);
        const std::string text = c.text;
        EXPECT_EQ(s.Text(c.menuX, c.row, static_cast<int>(text.size())), text) << c.name;
        if (byMouse)
          s.Click(c.menuX, c.row);
        else
          s.Key(static_cast<uint16_t>(c.letter));
        EXPECT_EQ(s.Finished(), c.command == cmQuit) << c.name;
        EXPECT_EQ(log.Commands, std::vector<uint16_t>{c.command})
            << c.name << (byMouse ? " by mouse" : " by letter");
      }
    }
  }
}

// What an earlier program in the process disabled does not carry over into a new one.
TEST(AppShell, ANewProgramStartsWithEveryCommandEnabled) {
  TView::SetCommandEnabled(cmUndo, false);
  menu_app::Log log;
  {
    Scenario s;
    s.Start([&log] { return new menu_app::MenuApp(&log); });
    s.Keys({kbAltE, 'z'});
    EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmUndo});
  }
}

// Every status key sends its command, by its key and by a click on its text.
TEST(AppShell, EveryStatusKeyChoosesItsCommand) {
  struct Case {
    const char* name;
    uint16_t key;
    int x;  // a column of its text on the bottom line
    uint16_t command;
  } const cases[] = {
      {"F1 Uitleg", kbF1, 5, cmExplain},
      {"Alt+P Pauze", kbAltP, 30, cmPause},
      {"Alt+X Afsluiten", kbAltX, 44, cmQuit},
  };
  for (bool byMouse : {false, true}) {
    for (const Case& c : cases) {
      menu_app::Log log;
      {
        Scenario s;
        s.Start([&log] { return new menu_app::MenuApp(&log); });
        if (byMouse)
          s.Click(c.x, 24);
        else
          s.Key(c.key);
        EXPECT_EQ(log.Commands, std::vector<uint16_t>{c.command})
            << c.name << (byMouse ? " by mouse" : " by key");
      }
    }
  }
  // F10 Menu opens the bar rather than sending a command that reaches the game.
  menu_app::Log log;
  Scenario s;
  s.Start([&log] { return new menu_app::MenuApp(&log); });
  s.Key(kbF10);
  EXPECT_EQ(s.Attr(2, 0), CAppColor[6]);
  s.Key(kbEsc);
  s.Click(15, 24);
  EXPECT_EQ(s.Attr(2, 0), CAppColor[6]);
  EXPECT_TRUE(log.Commands.empty());
}

TEST(AppShell, TitleStaysWhileAMenuIsHighlighted) {
  GameScenario s;
  s.StartGame();
  s.Key(kbF10);
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  s.Key(kbRight);
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  s.Key(kbEsc);
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
}

TEST(AppShell, NewGameAndRestartFromTheMenu) {
  GameScenario s;
  s.StartGame();
  std::vector<int> start = s.Values();
  s.Key(kbLeft);
  s.Key(kbUp);
  std::vector<int> moved = s.Values();
  // Spel, Beginstand by keys.
  s.Key(kbAltS);
  s.Key('b');
  EXPECT_EQ(s.Values(), start);
  EXPECT_EQ(s.Info(), "    00:00   0");
  // Spel, Nieuw spel by mouse: press on "Spel", release on the item.
  s.Key(kbLeft);
  s.MouseDown(2, 0);
  EXPECT_EQ(s.Text(2, 2, 10), "Nieuw spel");
  s.MouseMove(4, 2);
  s.MouseUp(4, 2);
  EXPECT_NE(s.Values(), start);
  EXPECT_EQ(s.Session().Moves(), 0);
  EXPECT_EQ(s.Info(), "    00:00   0");
  EXPECT_NE(s.Text(2, 2, 10), "Nieuw spel");
}

TEST(AppShell, OpenMenuKeepsTheClockShown) {
  GameScenario s;
  s.StartGame();
  s.SetBoard({1, 2, 3, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  s.Key(kbLeft);
  s.Key(kbAltH);
  ASSERT_EQ(s.Text(15, 2, 6), "Uitleg");
  s.Advance(2000);
  EXPECT_EQ(s.Info(), "    00:02   1");
  s.Key(kbEsc);
  s.Key(kbEsc);
  s.Advance(1000);
  EXPECT_EQ(s.Info(), "    00:03   1");
}

TEST(AppShell, SharedKeysActOnce) {
  GameScenario s;
  s.StartGame();
  // Alt+P is both a status key and a menu key: one pause box, closed by one Enter.
  s.Key(kbAltP);
  EXPECT_TRUE(s.Session().Paused());
  s.Key(kbEnter);
  EXPECT_FALSE(s.Session().Paused());
  EXPECT_TRUE(s.Game()->Board()->GetState(sfVisible));
  // F1 likewise: one explanation, closed by one Esc.
  s.Key(kbF1);
  EXPECT_EQ(s.Text(36, 5, 8), " Uitleg ");
  s.Key(kbEsc);
  EXPECT_NE(s.Text(36, 5, 8), " Uitleg ");
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
}

TEST(AppShell, StatusKeysByMouse) {
  GameScenario s;
  s.StartGame();
  s.Click(28, 24);  // "Alt+P Pauze"
  EXPECT_TRUE(s.Session().Paused());
  s.Click(39, 24);  // a status key while the box is open does nothing
  EXPECT_FALSE(s.Finished());
  s.Key(kbEnter);
  s.Click(15, 24);  // "F10 Menu" activates the bar
  s.Key(kbEnter);
  EXPECT_EQ(s.Text(2, 2, 10), "Nieuw spel");
  s.Key(kbEsc);
  s.Key(kbEsc);
  s.Click(45, 24);  // "Alt+X Afsluiten"
  EXPECT_TRUE(s.Finished());
}

}  // namespace
