// Scenario tests of the menu bar and its boxes, on the game's own menu tree and status keys.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/menu_app.h"
#include "support/scenario.h"

namespace {

using namespace menu_app;

class Menus : public ::testing::Test {
 protected:
  void Start(MenuApp::LineMaker makeLine = GameStatusLine, TMenu* (*menus)() = GameMenus) {
    s.Start([this, makeLine, menus] { return new MenuApp(&log, makeLine, menus); });
  }
  // The rows of the screen from `top`, `count` of them, `width` cells from column x.
  std::vector<std::string> Rows(int x, int top, int width, int count) const {
    std::vector<std::string> out;
    for (int y = top; y < top + count; ++y) out.push_back(s.Text(x, y, width));
    return out;
  }
  // The rows of an open box whose margin column x shows the selection colour.
  std::vector<int> HighlightedRows(int x) const {
    std::vector<int> rows;
    for (int y = 1; y < 24; ++y)
      if (s.Attr(x, y) == kSelected) rows.push_back(y);
    return rows;
  }
  bool BarHighlighted(int x) const { return s.Attr(x, 0) == kSelected; }
  size_t ProgramViews() {
    size_t n = 0;
    s.OnProgram([&] { n = Application->SubViews().size(); });
    return n;
  }

  Log log;  // declared first: it outlives the program that the scenario ends
  Scenario s;
};

const std::vector<std::string> kSpelBox = {
    "┌──────────────────┐",  //
    "│ Nieuw spel       │",  //
    "│ Beginstand       │",  //
    "│ Pauze      Alt+P │",  //
    "├──────────────────┤",  //
    "│ Instelling...    │",  //
    "├──────────────────┤",  //
    "│ Afsluiten  Alt+X │",  //
    "└──────────────────┘",
};
const std::vector<std::string> kHelpBox = {
    "┌────────────┐",  //
    "│ Uitleg  F1 │",  //
    "│ Informatie │",  //
    "└────────────┘",
};

TEST_F(Menus, BarShowsTheMenuNamesAndKeepsTheTitleOfADerivedDraw) {
  Start();
  EXPECT_EQ(s.Text(0, 0, 21), "  Spel  Extra  Help  ");
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  EXPECT_EQ(s.Attr(2, 0), kShortcut);   // S
  EXPECT_EQ(s.Attr(3, 0), kNormal);     // p
  EXPECT_EQ(s.Attr(8, 0), kShortcut);   // E
  EXPECT_EQ(s.Attr(15, 0), kShortcut);  // H
  EXPECT_EQ(s.Attr(1, 0), kNormal);
  EXPECT_EQ(s.Attr(70, 0), kNormal);
  EXPECT_EQ(s.Text(0, 1, 3), "░░░");

  // F10 highlights the first menu without opening it; the redraw keeps the title.
  s.Key(kbF10);
  for (int x = 1; x <= 6; ++x) EXPECT_EQ(s.Attr(x, 0), x == 2 ? kSelShortcut : kSelected) << x;
  EXPECT_EQ(s.Attr(8, 0), kShortcut);
  EXPECT_EQ(s.Text(0, 1, 3), "░░░");
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  s.Key(kbRight);
  EXPECT_FALSE(BarHighlighted(1));
  EXPECT_EQ(s.Attr(8, 0), kSelShortcut);
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  s.Key(kbEsc);
  EXPECT_EQ(s.Attr(8, 0), kShortcut);
  EXPECT_TRUE(log.Commands.empty());
}

TEST_F(Menus, OpenBoxesAreDrawnUnderTheirNamesWithShadow) {
  Start();
  std::vector<std::string> before = Rows(0, 1, 80, 11);
  s.Key(kbAltS);
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  EXPECT_EQ(s.Text(20, 1, 2), "░░");  // the top row casts no shadow
  for (int y = 2; y <= 10; ++y) EXPECT_EQ(s.Attr(20, y), kShadowAttr) << y;
  for (int x = 2; x <= 21; ++x) EXPECT_EQ(s.Attr(x, 10), kShadowAttr) << x;
  EXPECT_EQ(s.Attr(1, 10), kDesktop);  // the desktop, left of the shadow
  EXPECT_EQ(s.Text(32, 0, 16), "Getallenordenaar");
  // The first item is selected; hot letters stand out in both colours.
  EXPECT_EQ(HighlightedRows(1), std::vector<int>{2});
  EXPECT_EQ(s.Attr(2, 2), kSelShortcut);
  EXPECT_EQ(s.Attr(3, 2), kSelected);
  EXPECT_EQ(s.Attr(2, 3), kShortcut);
  EXPECT_EQ(s.Attr(3, 3), kNormal);
  EXPECT_EQ(s.Attr(0, 2), kNormal);   // frame
  EXPECT_EQ(s.Attr(13, 4), kNormal);  // key text
  EXPECT_EQ(ProgramViews(), 4u);

  s.Key(kbEsc);
  EXPECT_EQ(Rows(0, 1, 80, 11), before);
  EXPECT_EQ(s.Attr(20, 5), kDesktop);  // the shadow is gone too
  EXPECT_EQ(s.Attr(5, 10), kDesktop);
  EXPECT_TRUE(BarHighlighted(1));  // the bar stays active
  EXPECT_EQ(ProgramViews(), 3u);

  s.Key(kbAltH);
  EXPECT_EQ(Rows(13, 1, 14, 4), kHelpBox);
  EXPECT_EQ(s.Attr(15, 0), kSelShortcut);
  s.Key(kbEsc);
  s.Key(kbEsc);
  EXPECT_EQ(Rows(0, 1, 80, 11), before);
  EXPECT_EQ(s.Attr(15, 0), kShortcut);
  EXPECT_EQ(ProgramViews(), 3u);
  EXPECT_TRUE(log.Commands.empty());
}

TEST(Menu, F10ThenEnterOrDownOpensTheFirstMenu) {
  for (uint16_t opener : {kbEnter, kbDown}) {
    Log l;
    Scenario sc;
    sc.Start([&l] { return new MenuApp(&l); });
    sc.Key(kbF10);
    EXPECT_EQ(sc.Text(0, 2, 20), "░░░░░░░░░░░░░░░░░░░░");
    sc.Key(opener);
    EXPECT_EQ(sc.Text(0, 2, 20), kSpelBox[1]) << opener;
    sc.Keys({kbEsc, kbEsc});
  }
}

TEST_F(Menus, UpDownHomeEndSkipSeparatorsAndWrap) {
  Start();
  s.Key(kbAltS);
  struct Step {
    uint16_t key;
    int row;  // screen row of the selected item
  };
  const Step steps[] = {
      {kbDown, 3}, {kbDown, 4}, {kbDown, 6}, {kbDown, 8}, {kbDown, 2}, {kbUp, 8},
      {kbUp, 6},   {kbUp, 4},   {kbEnd, 8},  {kbHome, 2}, {kbUp, 8},
  };
  for (const Step& st : steps) {
    s.Key(st.key);
    EXPECT_EQ(HighlightedRows(1), std::vector<int>{st.row}) << "key " << st.key;
  }
  s.Keys({kbHome, kbDown, kbEnter});
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmRestart});
  EXPECT_FALSE(BarHighlighted(1));
  EXPECT_EQ(ProgramViews(), 3u);
}

TEST_F(Menus, LeftAndRightMoveAlongTheBarAndCarryAnOpenBox) {
  Start();
  s.Key(kbF10);
  s.Key(kbRight);
  EXPECT_EQ(s.Attr(8, 0), kSelShortcut);                 // Extra
  EXPECT_EQ(s.Text(6, 1, 21), "░░░░░░░░░░░░░░░░░░░░░");  // still no box
  s.Key(kbRight);
  EXPECT_EQ(s.Attr(15, 0), kSelShortcut);  // Help
  s.Key(kbRight);
  EXPECT_TRUE(BarHighlighted(1));
  s.Key(kbLeft);
  EXPECT_EQ(s.Attr(15, 0), kSelShortcut);
  s.Key(kbEsc);

  s.Key(kbAltS);
  s.Keys({kbRight, kbRight});
  EXPECT_EQ(Rows(13, 1, 14, 4), kHelpBox);
  EXPECT_EQ(s.Text(0, 5, 6), "░░░░░░");  // the Spel box is gone
  s.Key(kbRight);
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  s.Key(kbLeft);
  EXPECT_EQ(Rows(13, 1, 14, 4), kHelpBox);
  s.Key(kbEnter);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmExplain});
  EXPECT_EQ(ProgramViews(), 3u);
}

struct HotLetterCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::vector<uint16_t> sent;
};

TEST(Menu, HotLettersChooseAloneOrWithAlt) {
  const HotLetterCase cases[] = {
      {"plain letter in Spel", {kbAltS, 'i'}, {cmSettings}},
      {"upper-case letter", {kbAltS, 'B'}, {cmRestart}},
      {"Alt letter in Spel", {kbAltS, kbAltN}, {cmNewGame}},
      // Alt+P is also a status key: the status line turns it into cmPause first.
      {"Alt+P in Spel", {kbAltS, kbAltP}, {cmPause}},
      {"plain letter in Help", {kbAltH, 'u'}, {cmExplain}},
      {"Alt letter in Help", {kbAltH, kbAltI}, {cmAbout}},
      {"Alt letter of the other menu", {kbAltS, kbAltH, 'i'}, {cmAbout}},
      {"letter on the bar opens", {kbF10, 'h', 'u'}, {cmExplain}},
      {"letter without an item", {kbAltS, 'z', kbDown, kbEnter}, {cmRestart}},
  };
  for (const HotLetterCase& c : cases) {
    Log l;
    Scenario sc;
    sc.Start([&l] { return new MenuApp(&l); });
    for (uint16_t k : c.keys) sc.Key(k);
    EXPECT_EQ(l.Commands, c.sent) << c.name;
    EXPECT_NE(sc.Attr(1, 0), kSelected) << c.name;
    EXPECT_EQ(sc.Text(0, 2, 3), "░░░") << c.name;
  }
}

TEST_F(Menus, DisabledItemsCanBeSelectedButNotChosen) {
  Start();
  s.OnProgram([] { MenuBar->Menu->Items->SubMenu->Items->Next->Disabled = true; });
  s.Key(kbAltS);
  EXPECT_EQ(s.Attr(2, 3), kDisabled);
  s.Key(kbDown);
  EXPECT_EQ(s.Attr(2, 3), kSelDisabled);
  EXPECT_EQ(s.Attr(4, 3), kSelDisabled);
  s.Key(kbEnter);
  s.Key('b');
  s.Click(4, 3);
  EXPECT_TRUE(log.Commands.empty());
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  s.Keys({kbEsc, kbEsc});

  // Nor through its key from anywhere.
  s.OnProgram([] { MenuBar->Menu->Items->SubMenu->Items->Next->Next->Disabled = true; });
  TMenuItem* found = nullptr;
  s.OnProgram([&] { found = MenuBar->HotKey(kbF1); });
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Command, cmExplain);
  s.OnProgram([&] { found = MenuBar->HotKey(kbAltP); });
  EXPECT_EQ(found, nullptr);
  s.Key(kbAltP);  // the status line's key still works: it is not the menu's
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmPause});
}

TEST_F(Menus, ClickOnTheBarKeepsTheBoxOpenForTheKeyboard) {
  Start();
  s.Click(3, 0);
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  EXPECT_TRUE(BarHighlighted(1));
  s.Keys({kbDown, kbDown, kbEnter});
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmPause});
  EXPECT_EQ(ProgramViews(), 3u);

  // Back from the box onto its name: the box stays as it was.
  s.MouseDown(3, 0);
  s.MouseMove(3, 6);
  s.MouseMove(4, 0);
  s.MouseUp(4, 0);
  EXPECT_EQ(HighlightedRows(1), std::vector<int>{6});
  s.Key(kbEnter);
  EXPECT_EQ(log.Commands, (std::vector<uint16_t>{cmPause, cmSettings}));
}

TEST_F(Menus, DragAndReleaseOnAnItemChoosesIt) {
  Start();
  s.MouseDown(3, 0);
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  s.MouseMove(3, 6);
  EXPECT_EQ(HighlightedRows(1), std::vector<int>{6});
  s.MouseMove(3, 5);  // a separator line: nothing selected
  EXPECT_TRUE(HighlightedRows(1).empty());
  s.MouseMove(3, 4);
  s.MouseUp(3, 4);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmPause});
  EXPECT_EQ(s.Text(0, 2, 3), "░░░");
  EXPECT_EQ(ProgramViews(), 3u);
}

TEST_F(Menus, DraggingAlongTheBarOpensTheMenuUnderTheMouse) {
  Start();
  s.MouseDown(3, 0);
  s.MouseMove(4, 3);   // into the Spel box
  s.MouseMove(16, 0);  // over Help on the bar
  EXPECT_EQ(Rows(13, 1, 14, 4), kHelpBox);
  EXPECT_EQ(s.Text(0, 5, 6), "░░░░░░");
  s.MouseMove(16, 3);
  EXPECT_EQ(HighlightedRows(14), std::vector<int>{3});
  s.MouseUp(16, 3);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmAbout});
}

TEST(Menu, MouseOutsideTheMenusClosesThem) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> act;
  };
  const Case cases[] = {
      {"click outside an open box",
       [](Scenario& sc) {
         sc.Key(kbAltS);
         sc.Click(50, 12);
       }},
      {"click outside the active bar",
       [](Scenario& sc) {
         sc.Key(kbF10);
         sc.Click(50, 12);
       }},
      {"drag released outside",
       [](Scenario& sc) {
         sc.MouseDown(3, 0);
         sc.MouseMove(3, 3);
         sc.MouseMove(50, 12);
         sc.MouseUp(50, 12);
       }},
      {"click on the empty part of the bar", [](Scenario& sc) { sc.Click(25, 0); }},
      {"release on a separator, then a click outside",
       [](Scenario& sc) {
         sc.MouseDown(3, 0);
         sc.MouseMove(3, 7);
         sc.MouseUp(3, 7);
         EXPECT_EQ(sc.Text(0, 2, 20), kSpelBox[1]);  // still open
         sc.Click(0, 15);
       }},
  };
  for (const Case& c : cases) {
    Log l;
    Scenario sc;
    sc.Start([&l] { return new MenuApp(&l); });
    std::vector<std::string> screen;
    for (int y = 0; y < 25; ++y) screen.push_back(sc.Row(y));
    c.act(sc);
    for (int y = 0; y < 25; ++y) EXPECT_EQ(sc.Row(y), screen[y]) << c.name << " row " << y;
    EXPECT_TRUE(l.Commands.empty()) << c.name;
    // The menu is no longer in charge: keys reach the application again.
    sc.Key(kbAltP);
    EXPECT_EQ(l.Commands, std::vector<uint16_t>{cmPause}) << c.name;
  }
}

// The game's three keys are both status keys and item keys; each press must give one command,
// with the status line converting it, and with the menu bar alone.
TEST(Menu, ItemKeysGiveExactlyOneCommand) {
  for (bool withStatusLine : {true, false}) {
    for (auto [key, command] :
         {std::pair<uint16_t, uint16_t>{kbF1, cmExplain}, {kbAltP, cmPause}}) {
      Log l;
      Scenario sc;
      sc.Start([&l, withStatusLine] {
        return new MenuApp(&l, withStatusLine ? GameStatusLine : nullptr);
      });
      sc.Key(key);
      EXPECT_EQ(l.Commands, std::vector<uint16_t>{command}) << key << " " << withStatusLine;
      EXPECT_EQ(sc.Text(0, 2, 3), "░░░");  // no box opened
      sc.Key(key);
      EXPECT_EQ(l.Count(command), 2);
    }
    Log l;
    {
      Scenario sc;
      sc.Start([&l, withStatusLine] {
        return new MenuApp(&l, withStatusLine ? GameStatusLine : nullptr);
      });
      sc.Key(kbAltX);
      EXPECT_TRUE(sc.Finished());
    }
    EXPECT_EQ(l.Commands, std::vector<uint16_t>{cmQuit}) << withStatusLine;
  }
}

TEST_F(Menus, AStatusKeyWhileAMenuIsOpenClosesItAndActsOnce) {
  Start();
  s.Key(kbAltS);
  s.Key(kbF1);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmExplain});
  EXPECT_EQ(s.Text(0, 2, 3), "░░░");
  EXPECT_FALSE(BarHighlighted(1));

  // F10 (cmMenu) while a menu is open only closes it.
  s.Key(kbAltH);
  s.Key(kbF10);
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{cmExplain});
  EXPECT_EQ(s.Text(13, 2, 3), "░░░");
  EXPECT_NE(s.Attr(15, 0), kSelShortcut);

  s.Key(kbAltS);
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
  EXPECT_EQ(log.Count(cmQuit), 1);
}

TEST_F(Menus, OtherInputDoesNotReachTheApplicationWhileAMenuIsOpen) {
  Start();
  int desktopHits = 0;
  // A view on the desktop that counts what reaches it.
  class Probe : public TView {
   public:
    Probe(const TRect& r, int* hits) : TView(r), Hits(hits) { Options |= ofSelectable; }
    void HandleEvent(TEvent& e) override {
      if (e.What & (evKeyDown | evMouseDown)) {
        ++*Hits;
        ClearEvent(e);
      }
    }
    int* Hits;
  };
  Probe* probe = nullptr;
  s.OnProgram([&] {
    probe = new Probe(Desktop->GetExtent(), &desktopHits);
    Desktop->Insert(probe);
  });
  s.Key('x');
  EXPECT_EQ(desktopHits, 1);
  s.Key(kbAltS);
  s.Keys({'x', kbPgDn, kbTab});
  s.MouseMove(60, 12);
  EXPECT_EQ(desktopHits, 1);
  EXPECT_EQ(Rows(0, 1, 20, 9).front(), kSpelBox.front());
  s.Click(60, 12);  // closes the menu and is used up by it
  EXPECT_EQ(desktopHits, 1);
  s.Click(60, 12);
  EXPECT_EQ(desktopHits, 2);
  s.OnProgram([&] { delete probe; });  // it counts into this function's frame
}

TEST_F(Menus, IdleKeepsRunningWhileAMenuIsOpen) {
  Start();
  s.Key(kbAltS);
  s.Key(kbDown);
  int before = log.IdleCalls;
  for (int i = 0; i < 5; ++i) s.Advance(1000);
  EXPECT_GE(log.IdleCalls, before + 5);
  EXPECT_EQ(Rows(0, 1, 20, 9), kSpelBox);
  EXPECT_EQ(HighlightedRows(1), std::vector<int>{3});
}

TEST(Menu, BoxesStayOnANarrowScreen) {
  Log l;
  Scenario sc(18, 8);
  sc.Start([&l] { return new MenuApp(&l, nullptr); });
  sc.Key(kbAltH);
  // Under Help it would end at column 27; it moves left to end at the edge.
  EXPECT_EQ(sc.Text(4, 1, 14), kHelpBox[0]);
  EXPECT_EQ(sc.Text(4, 2, 14), kHelpBox[1]);
  sc.Key(kbRight);
  // The Spel box is 20 wide and 9 high: it is cut to the screen.
  EXPECT_EQ(sc.Text(0, 0, 18), "┌────────────────┐");
  EXPECT_EQ(sc.Text(0, 1, 3), "│ N");
  sc.Key(kbEsc);
}

TMenu* NestedMenus() {
  return NewMenu(
      NewSubMenu("~B~estand", 0,
                 NewMenu(NewItem("~O~pen", "", 0, 201, 0,
                                 NewSubMenu("~R~ecent", 0,
                                            NewMenu(NewItem("~E~en", "", 0, 202, 0,
                                                            NewItem("~T~wee", "", 0, 203, 0))))))));
}

TEST_F(Menus, ASubmenuInABoxOpensBesideIt) {
  Start(GameStatusLine, NestedMenus);
  s.Key(kbAltB);
  EXPECT_EQ(s.Text(0, 1, 12), "┌──────────┐");
  EXPECT_EQ(s.Text(0, 3, 12), "│ Recent ► │");
  s.Keys({kbDown, kbRight});
  EXPECT_EQ(s.Text(12, 2, 8), "┌──────┐");
  EXPECT_EQ(s.Text(12, 3, 8), "│ Een  │");
  EXPECT_EQ(ProgramViews(), 5u);
  s.Key(kbLeft);  // back to the first box
  EXPECT_EQ(s.Text(12, 3, 8), "░░░░░░░░");
  EXPECT_EQ(ProgramViews(), 4u);
  s.Key('r');
  s.Key('t');
  EXPECT_EQ(log.Commands, std::vector<uint16_t>{203});
  EXPECT_EQ(ProgramViews(), 3u);
  // With the mouse: release on the submenu item, then on an item of the nested box.
  s.Key(kbAltB);
  s.Click(3, 3);
  s.Click(14, 3);
  EXPECT_EQ(log.Commands, (std::vector<uint16_t>{203, 202}));
  EXPECT_EQ(ProgramViews(), 3u);
}

TEST(MenuTree, BuildersLinkItemsInOrder) {
  TMenu* m = GameMenus();
  TMenuItem* spel = m->Items;
  ASSERT_NE(spel, nullptr);
  EXPECT_EQ(spel->Name, "~S~pel");
  ASSERT_NE(spel->SubMenu, nullptr);
  EXPECT_EQ(spel->Command, 0);
  EXPECT_EQ(m->Default, spel);
  std::vector<std::string> names;
  for (TMenuItem* p = spel->SubMenu->Items; p; p = p->Next) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"~N~ieuw spel", "~B~eginstand", "~P~auze", "",
                                             "~I~nstelling...", "", "~A~fsluiten"}));
  TMenuItem* pauze = spel->SubMenu->Items->Next->Next;
  EXPECT_EQ(pauze->Param, "Alt+P");
  EXPECT_EQ(pauze->KeyCode, kbAltP);
  EXPECT_EQ(pauze->Command, cmPause);
  EXPECT_EQ(TMenuBox::SizeFor(spel->SubMenu).X, 20);
  EXPECT_EQ(TMenuBox::SizeFor(spel->SubMenu).Y, 9);
  delete m;
}

}  // namespace
