// The status line: drawing of its keys, keys and clicks turned into commands, help contexts.
#include "ui/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_app.h"
#include "support/scenario.h"
#include "ui/window.h"

namespace {

using namespace menu_app;

// Checks the bottom row of the screen in three roles: as drawn text, as a target for the mouse,
// and as a translator of key events into commands. Tests of the whole program start a MenuApp in a
// Scenario, feed it keys and clicks, then read the screen cells and the commands recorded in a
// Log. Code that touches the views of a running program goes through OnProgram, and its results
// are read once that call returns. The remaining tests call HandleEvent or walk the key list with
// no program running.
constexpr int kBottom = 24;
// Each key takes its text plus one blank on both sides, so the four cover columns 0-10, 11-20,
// 21-33 and 34-50, 51 columns in all. The column numbers in the tests below follow from this.
const std::string kKeys = " F1 Uitleg  F10 Menu  Alt+P Pauze  Alt+X Afsluiten ";

// The cast is unchecked: call this only while the installed line is a TInfoStatusLine, so not
// after Start with a maker of plain TStatusLine objects.
TInfoStatusLine* InfoLine() {
  return static_cast<TInfoStatusLine*>(StatusLine);
}

// The attribute each column of the bottom row should have with no key pressed.
uint8_t IdleAttr(int x) {
  // First and last column of each shortcut, both included: column 14 is still part of F10, column
  // 15 is not.
  const int hot[][2] = {{1, 2}, {12, 14}, {22, 26}, {35, 39}};  // F1, F10, Alt+P, Alt+X
  for (auto [a, b] : hot)
    if (x >= a && x <= b) return kShortcut;
  return kNormal;
}

class InfoStatusLine : public ::testing::Test {
 protected:
  void Start(MenuApp::LineMaker makeLine = GameStatusLine) {
    s.Start([this, makeLine] { return new MenuApp(&log, makeLine); });
  }

  // Declared before the scenario, so destroyed after it: the program holds a pointer to this log.
  Log log;
  Scenario s;
};

TEST_F(InfoStatusLine, DrawsTheKeysWithTextFromTheLeft) {
  Start();
  EXPECT_EQ(s.Text(0, kBottom, 51), kKeys);
  // The standard keys have no text and take no room.
  EXPECT_EQ(s.Text(51, kBottom, 29), std::string(29, ' '));
  for (int x = 0; x < 80; ++x) EXPECT_EQ(s.Attr(x, kBottom), IdleAttr(x)) << "column " << x;
}

TEST_F(InfoStatusLine, BarAndLineFollowTheScreenSize) {
  Start();
  s.Resize(60, 20);
  // The keys stay at the left and the 9 columns beyond them (60 - 51) are blank.
  EXPECT_EQ(s.Text(0, 19, 60), kKeys + std::string(9, ' '));
  // The 16-character title is centred again: (60 - 16) / 2 = 22.
  EXPECT_EQ(s.Text(22, 0, 16), "Getallenordenaar");
  s.Click(25, 19);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmPause});
  s.Key(kbAltH);
  EXPECT_EQ(s.Text(13, 2, 14), "│ Uitleg  F1 │");
}

TEST_F(InfoStatusLine, DrawCanBeCalledDirectlyAndAgainByADerivedLine) {
  Start();
  s.OnProgram([] {
    InfoLine()->InfoText = "12:34   5";
    InfoLine()->Draw();
    InfoLine()->Draw();
  });
  s.Key(kbRight);  // lets the program present the screen
  EXPECT_EQ(s.Text(0, kBottom, 51), kKeys);
  // The text ends one column before the right edge: 19 blanks, 9 characters and a last blank fill
  // the 29 columns after the keys.
  EXPECT_EQ(s.Text(51, kBottom, 29), std::string(19, ' ') + "12:34   5 ");
  s.OnProgram([] {
    InfoLine()->InfoText = "7";
    InfoLine()->Draw();
  });
  s.Key(kbRight);
  // A shorter text must also wipe what the longer one left in columns 70 to 77.
  EXPECT_EQ(s.Text(51, kBottom, 29), std::string(27, ' ') + "7 ");
  EXPECT_EQ(s.Attr(78, kBottom), kNormal);
}

TEST(StatusLine, KeysTurnIntoCommandsInPlace) {
  TStatusLine line(TRect(0, 0, 80, 1), NewPuzzleStatusDefs());
  struct Case {
    uint16_t key;
    uint16_t command;  // 0: the key stays a key
  };
  const Case cases[] = {
      {kbF1, cmExplain},
      {kbF10, cmMenu},
      {kbAltP, cmPause},
      {kbAltX, cmQuit},
      {kbAltF3, cmClose},
      {kbF5, cmZoom},
      {kbCtrlF5, cmResize},
      {kbF6, cmNext},
      {kbShiftF6, cmPrev},
      {kbF2, 0},
      {'p', 0},
      {kbNoKey, 0},
  };
  for (const Case& c : cases) {
    // HandleEvent rewrites the event it is given, so each case needs a fresh one.
    TEvent e = TEvent::Key(c.key);
    line.HandleEvent(e);
    if (c.command == 0) {
      EXPECT_EQ(e.What, evKeyDown) << c.key;
      EXPECT_EQ(e.KeyCode, c.key);
    } else {
      EXPECT_EQ(e.What, evCommand) << c.key;
      EXPECT_EQ(e.Command, c.command) << c.key;
      // The command must carry no leftover data from the key event.
      EXPECT_EQ(e.InfoPtr, nullptr);
    }
  }
}

TEST(StatusKeys, StandardKeysHaveNoTextAndComeBeforeTheRest) {
  TStatusItem* tail = NewStatusKey("~F2~ Meer", kbF2, 300);
  TStatusItem* keys = StdStatusKeys(tail);
  const std::pair<uint16_t, uint16_t> expected[] = {
      {kbAltX, cmQuit},     {kbF10, cmMenu}, {kbAltF3, cmClose},  {kbF5, cmZoom},
      {kbCtrlF5, cmResize}, {kbF6, cmNext},  {kbShiftF6, cmPrev},
  };
  TStatusItem* p = keys;
  for (auto [key, command] : expected) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Text, "");
    EXPECT_EQ(p->KeyCode, key);
    EXPECT_EQ(p->Command, command);
    p = p->Next;
  }
  // Ending at the same pointer shows that exactly seven keys were put in front and that the tail
  // was linked in, not copied.
  EXPECT_EQ(p, tail);
  // The line frees the definition and all of its keys.
  delete new TStatusLine(TRect(0, 0, 80, 1), NewStatusDef(0, 0xFFFF, keys));
}

TEST(StatusLine, AClickSendsTheCommandOfTheKeyOnce) {
  // Columns 10 and 33 are the blanks after "Uitleg" and "Pauze": the blanks around a text belong
  // to its key.
  const std::pair<int, uint16_t> cases[] = {
      {1, cmExplain}, {10, cmExplain}, {25, cmPause}, {33, cmPause}};
  for (auto [x, command] : cases) {
    Log l;
    Scenario sc;
    sc.Start([&l] { return new MenuApp(&l); });
    sc.Click(x, kBottom);
    EXPECT_EQ(l.Commands, std::vector<uint16_t>{command}) << "column " << x;
    // The highlight of the press must be gone after the release.
    for (int c = 0; c < 80; ++c) EXPECT_EQ(sc.Attr(c, kBottom), IdleAttr(c)) << c;
  }
  Log l;
  {
    Scenario sc;
    sc.Start([&l] { return new MenuApp(&l); });
    sc.Click(60, kBottom);  // no key there
    EXPECT_TRUE(l.Commands.empty());
    // Column 45 lies in the Alt+X key, so this click ends the program. The scenario goes at the
    // end of the block, while the log outlives it for the check below.
    sc.Click(45, kBottom);
    EXPECT_TRUE(sc.Finished());
  }
  EXPECT_EQ(l.Commands, std::vector<uint16_t>{cmQuit});
}

TEST_F(InfoStatusLine, ClickOnF10ActivatesTheMenuBar) {
  Start();
  s.Click(15, kBottom);
  EXPECT_EQ(s.Attr(1, 0), kSelected);
  EXPECT_EQ(s.Attr(2, 0), kSelShortcut);
  s.Key(kbEnter);
  EXPECT_EQ(s.Text(0, 2, 20), "│ Nieuw spel       │");
  s.Click(15, kBottom);  // again: the menu closes
  // The desktop background shows again where the menu box was.
  EXPECT_EQ(s.Text(0, 2, 3), "░░░");
  EXPECT_EQ(s.Attr(2, 0), kShortcut);
  EXPECT_TRUE(log.Commands.empty());
}

TEST_F(InfoStatusLine, APressedKeyIsHighlightedWhileTheMouseHoldsIt) {
  Start();
  s.OnProgram([] {
    InfoLine()->InfoText = "00:07   1";
    InfoLine()->Draw();
  });
  s.MouseDown(4, kBottom);
  for (int x = 0; x <= 10; ++x)
    EXPECT_EQ(s.Attr(x, kBottom), x == 1 || x == 2 ? kSelShortcut : kSelected) << x;
  EXPECT_EQ(s.Attr(11, kBottom), IdleAttr(11));
  EXPECT_EQ(s.Text(70, kBottom, 9), "00:07   1");  // redrawn through the derived Draw
  s.MouseMove(60, kBottom);
  for (int x = 0; x < 80; ++x) EXPECT_EQ(s.Attr(x, kBottom), IdleAttr(x)) << x;
  s.MouseMove(60, 12);
  s.MouseUp(60, 12);  // released elsewhere: nothing
  EXPECT_TRUE(log.Commands.empty());
  EXPECT_EQ(s.Text(70, kBottom, 9), "00:07   1");

  // A release reported without the moves before it.
  s.MouseDown(4, kBottom);
  // The command depends on where the release is, not on the last move seen: column 60 of row 5 is
  // off the line, so F1 is not sent.
  s.MouseUp(60, 5);
  EXPECT_TRUE(log.Commands.empty());
  EXPECT_EQ(s.Attr(4, kBottom), kNormal);

  // Off and back on before the release still counts.
  s.MouseDown(4, kBottom);
  s.MouseMove(4, 20);
  s.MouseMove(5, kBottom);
  s.MouseUp(5, kBottom);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmExplain});
  // The highlight follows the mouse along the line; the release picks the key under it.
  s.MouseDown(4, kBottom);
  s.MouseMove(25, kBottom);
  EXPECT_EQ(s.Attr(4, kBottom), kNormal);
  EXPECT_EQ(s.Attr(25, kBottom), kSelShortcut);
  s.MouseUp(25, kBottom);
  // The log is never cleared within the test, so the new command follows the earlier one.
  EXPECT_EQ(log.Commands, (std::vector<uint16_t>{cmExplain, cmPause}));
  for (int x = 0; x < 80; ++x) EXPECT_EQ(s.Attr(x, kBottom), IdleAttr(x)) << x;
}

TEST(StatusLine, KeysThatDoNotFitAreNeitherDrawnNorClickable) {
  Log l;
  Scenario sc(30, 10);
  sc.Start([&l] { return new MenuApp(&l); });
  // Alt+P would need columns 21 to 33 of a 30-column screen, so it is left out whole, not cut off.
  // The click at column 25 lands where it would have been.
  EXPECT_EQ(sc.Text(0, 9, 30), " F1 Uitleg  F10 Menu " + std::string(9, ' '));
  sc.Click(25, 9);
  EXPECT_TRUE(l.Commands.empty());
  sc.Key(kbAltP);  // its key still works
  EXPECT_EQ(l.Commands, std::vector<uint16_t>{cmPause});
}

TEST_F(InfoStatusLine, WindowKeysLeaveAWindowWithoutFlagsAlone) {
  Start();
  TWindow* w = nullptr;
  s.OnProgram([&] {
    w = new TWindow(TRect(10, 3, 40, 12), "Venster", wnNoNumber);
    w->Flags = 0;
    Application->InsertWindow(w);
  });
  size_t views = 0;
  TRect bounds;
  // The line turns these keys into close, zoom and resize commands whatever the window allows; it
  // is the window's flags that must stop them.
  for (uint16_t key : {kbAltF3, kbF5, kbCtrlF5}) {
    s.Key(key);
    s.OnProgram([&] {
      views = Desktop->SubViews().size();
      bounds = w->GetBounds();
    });
    EXPECT_EQ(views, 3u) << key;  // background, command sink, window
    EXPECT_EQ(bounds, TRect(10, 3, 40, 12)) << key;
  }
  // With the close flag the same key does close it.
  s.OnProgram([&] { w->Flags = wfClose; });
  s.Key(kbAltF3);
  // Only the number of views is read here, not w, since the window has just been closed.
  s.OnProgram([&] { views = Desktop->SubViews().size(); });
  EXPECT_EQ(views, 2u);
}

TEST(StatusLine, KeysWithoutTextTakeNoRoom) {
  Log l;
  Scenario sc;
  sc.Start([&l] {
    return new MenuApp(&l, [](const TRect& r) {
      return new TStatusLine(
          r, NewStatusDef(0, 0xFFFF, StdStatusKeys(NewStatusKey("~F2~ Een", kbF2, 301))));
    });
  });
  // The seven standard keys come first in the list, yet F2 starts at column 1 because they take no
  // columns.
  EXPECT_EQ(sc.Text(0, 24, 10), " F2 Een   ");
  sc.Click(2, 24);
  sc.Key(kbF6);
  EXPECT_EQ(l.Commands, (std::vector<uint16_t>{301, cmNext}));
}

// Two definitions chained by range of help context: 0 to 9 offers F2, 10 and up offers F3. Each
// call builds a new chain, because the line that receives it frees it.
TStatusDef* TwoContexts() {
  return NewStatusDef(0, 9, NewStatusKey("~F2~ Een", kbF2, 301),
                      NewStatusDef(10, 0xFFFF, NewStatusKey("~F3~ Twee", kbF3, 302)));
}

TEST_F(InfoStatusLine, TheKeysFollowTheHelpContextOfTheFocusedView) {
  Start([](const TRect& r) { return new TStatusLine(r, TwoContexts()); });
  EXPECT_EQ(s.Text(0, kBottom, 10), " F2 Een   ");
  TWindow* w = nullptr;
  uint16_t f2 = 0, f3 = 0;
  // Asks the line directly which keys are active. The events are local, so the resulting commands
  // never reach the program; 0 means the key stayed a key.
  auto probe = [&] {
    TEvent a = TEvent::Key(kbF2), b = TEvent::Key(kbF3);
    StatusLine->HandleEvent(a);
    StatusLine->HandleEvent(b);
    f2 = a.What == evCommand ? a.Command : 0;
    f3 = b.What == evCommand ? b.Command : 0;
  };
  s.OnProgram(probe);
  EXPECT_EQ(f2, 301);
  EXPECT_EQ(f3, 0);

  s.OnProgram([&] {
    w = new TWindow(TRect(10, 3, 40, 12), "Venster", wnNoNumber);
    // 20 falls in the second range, so F3 replaces F2 once this window has the focus.
    w->HelpCtx = 20;
    Application->InsertWindow(w);
    // Must follow the insertion, so that the line looks up the context of the newly focused
    // window.
    StatusLine->Update();
  });
  s.Key(kbRight);
  EXPECT_EQ(s.Text(0, kBottom, 10), " F3 Twee  ");
  s.OnProgram(probe);
  EXPECT_EQ(f2, 0);
  EXPECT_EQ(f3, 302);

  s.OnProgram([&] {
    // Deleted before the update, so that the context comes from what has the focus without the
    // window. w must not be used after this.
    delete w;
    StatusLine->Update();
  });
  s.Key(kbRight);
  EXPECT_EQ(s.Text(0, kBottom, 10), " F2 Een   ");
}

}  // namespace
