// The application shell as the player sees it: the menu bar with the title, the status line,
// and the menus driving the game.
#include <gtest/gtest.h>

#include "game/commands.h"
#include "support/game_fixture.h"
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
  EXPECT_EQ(s.Game()->Moves, 0);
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
  EXPECT_TRUE(s.Game()->Paused);
  s.Key(kbEnter);
  EXPECT_FALSE(s.Game()->Paused);
  EXPECT_TRUE(s.Game()->Board->GetState(sfVisible));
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
  EXPECT_TRUE(s.Game()->Paused);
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
