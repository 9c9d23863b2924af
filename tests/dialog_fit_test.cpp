// Every dialog of the game stays inside the screen with its frame and its buttons, on
// screens from 80 x 25 down to 20 x 8, and has its own size where there is room for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/help_dialogs.h"
#include "app/menus.h"
#include "game/commands.h"
#include "support/game_fixture.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/text.h"
#include "ui/window.h"

namespace {

struct DialogCase {
  const char* name;
  std::function<void(GameScenario&)> open;
  // The dialog's own size, where the desktop has room for it.
  TPoint size;
};

// A board one move (Left) from ordered.
std::vector<int> AlmostOrdered() {
  std::vector<int> v = GameScenario::Ordered(4);
  std::swap(v[14], v[15]);
  return v;
}

const DialogCase kDialogs[] = {
    {"Uitleg", [](GameScenario& s) { s.Key(kbF1); }, {50, 14}},
    {"Uitleg Extra",
     [](GameScenario& s) {
       s.Keys({kbAltE, 'u'});
     },
     {76, 22}},
    {"Informatie", [](GameScenario& s) { s.Command(cmAbout); }, {40, 12}},
    {"Instelling", [](GameScenario& s) { s.Command(cmSettings); }, {50, 14}},
    {"Beste tijden", [](GameScenario& s) { s.Command(cmBestTimes); }, {76, 22}},
    {"Pauze", [](GameScenario& s) { s.Key(kbAltP); }, {45, 9}},
    {"solved prompt",
     [](GameScenario& s) {
       // The winning move needs the board on the screen; where there is no room for it, it
       // is made at 80 x 25 and the prompt then follows the screen back.
       const TPoint screen{static_cast<int16_t>(s.Driver.Screen().Width),
                           static_cast<int16_t>(s.Driver.Screen().Height)};
       const bool shown = s.Game()->BoardShown();
       if (!shown) s.Resize(80, 25);
       s.SetBoard(AlmostOrdered());
       s.Key(kbLeft);
       if (!shown) s.Resize(screen.X, screen.Y);
     },
     {45, 9}},
};

const TPoint kScreens[] = {{80, 25}, {80, 24}, {60, 20}, {40, 12}, {80, 11}, {20, 8}};

// What is wrong with the open dialog's place on the screen, or "" when nothing is.
std::string CheckDialog(GameScenario& s, const DialogCase& c) {
  std::string fault;
  s.OnProgram([&] {
    auto* d = dynamic_cast<TDialog*>(Desktop->SubViews().back());
    if (d == nullptr || !(d->State & sfModal)) {
      fault = "no dialog open";
      return;
    }
    const TRect desk = Desktop->GetBounds();
    const TPoint at = d->MakeGlobal(TPoint{});
    const TRect r(at.X, at.Y, at.X + d->Size.X, at.Y + d->Size.Y);
    TRect inside = r;
    inside.Intersect(desk);
    if (!(inside == r)) fault += " outside the desktop;";
    const bool room = c.size.X <= desk.B.X - desk.A.X && c.size.Y <= desk.B.Y - desk.A.Y;
    if (room && !(d->Size == c.size)) fault += " not its own size;";
    if (!room && (d->Size.X > c.size.X || d->Size.Y > c.size.Y)) fault += " larger than its own;";
    const int x1 = r.B.X - 1, y1 = r.B.Y - 1;
    if (s.Text(r.A.X, r.A.Y, 1) != "╔" || s.Text(x1, r.A.Y, 1) != "╗" ||
        s.Text(r.A.X, y1, 1) != "╚" || s.Text(x1, y1, 1) != "╝")
      fault += " frame corners missing;";
    if (s.Text(r.A.X + 1, r.A.Y, 4) != "═[■]") fault += " close icon missing;";
    for (TView* v : d->SubViews()) {
      auto* b = dynamic_cast<TButton*>(v);
      if (b == nullptr) continue;
      const TRect br = b->GetBounds();
      if (br.A.X < 1 || br.A.Y < 1 || br.B.X > d->Size.X - 1 || br.B.Y > d->Size.Y - 1 ||
          br.B.Y - br.A.Y != 2)
        fault += " button outside the frame;";
      // The title's first letter, on the button's face.
      std::string title;
      for (char ch : b->Title)
        if (ch != '~') title += ch;
      const TPoint g = b->MakeGlobal(TPoint{});
      const std::string face = s.Text(g.X, g.Y, b->Size.X);
      if (face.find(title.substr(0, 1)) == std::string::npos)
        fault += " button " + title + " not shown;";
    }
  });
  return fault;
}

TEST(DialogFit, EveryDialogStaysInsideEveryScreenWithFrameAndButtons) {
  for (TPoint screen : kScreens) {
    for (const DialogCase& c : kDialogs) {
      const std::string what =
          std::string(c.name) + " at " + std::to_string(screen.X) + "x" + std::to_string(screen.Y);
      GameScenario s(screen.X, screen.Y);
      s.StartGame();
      c.open(s);
      EXPECT_EQ(CheckDialog(s, c), "") << what;
    }
  }
}

TEST(DialogFit, ADialogFollowsTheScreenDownAndBackUp) {
  GameScenario s;
  s.StartGame();
  s.Key(kbF1);
  std::vector<std::string> before;
  for (int y = 0; y < 25; ++y) before.push_back(s.Row(y));
  for (TPoint size : kScreens) {
    s.Resize(size.X, size.Y);
    EXPECT_EQ(CheckDialog(s, kDialogs[0]), "") << size.X << "x" << size.Y;
  }
  s.Resize(80, 25);
  for (int y = 0; y < 25; ++y) EXPECT_EQ(s.Row(y), before[y]) << "row " << y;
  // It still answers: Enter presses its OK button.
  s.Key(kbEnter);
  EXPECT_EQ(CheckDialog(s, kDialogs[0]), "no dialog open");
}

TEST(DialogFit, ClippedDialogKeepsItsTopTextAndItsButtonAtTheBottom) {
  // Uitleg on 40 x 12: 40 x 10 in a desktop of 10 rows, the explanation's first rows and the
  // OK button two rows above the frame's bottom.
  GameScenario s(40, 12);
  s.StartGame();
  s.Key(kbF1);
  const std::vector<std::string> rows = {
      "╔═[■]═══════════ Uitleg ═══════════════╗", "║                                      ║",
      "║ Klik een getal naast het lege vak    ║", "║ aan om het op te schuiven, of        ║",
      "║ gebruik de pijltoetsen.              ║", "║                                      ║",
      "║ Zorg dat de getallen oplopend        ║", "║                 OK   ▄               ║",
      "║                ▀▀▀▀▀▀▀               ║", "╚══════════════════════════════════════╝",
  };
  for (int i = 0; i < 10; ++i) EXPECT_EQ(s.Row(1 + i), rows[i]) << "row " << 1 + i;
  s.Key('k');
  EXPECT_EQ(CheckDialog(s, kDialogs[0]), "no dialog open");
}

}  // namespace

namespace {

TEST(DialogFit, UitlegExtraExplainsEachItemOfTheExtraMenuOn80By24) {
  GameScenario s(80, 24);
  s.StartGame();
  s.Keys({kbAltE, 'u'});
  // The whole text shows, every word of each paragraph, in a 76 x 22 dialog at (2, 1).
  std::string shown;
  for (int y = 3; y < 20; ++y) shown += s.Text(4, y, 72) + "\n";
  for (std::string_view text : ExtraHelpTexts) {
    std::string words;
    for (char ch : text) words += ch;
    size_t at = 0;
    for (size_t end = 0; at < words.size(); at = end + 1) {
      end = words.find(' ', at);
      if (end == std::string::npos) end = words.size();
      const std::string word = words.substr(at, end - at);
      EXPECT_NE(shown.find(word), std::string::npos) << word;
    }
  }
  EXPECT_EQ(s.Text(2, 1, 5), "╔═[■]");
  EXPECT_EQ(s.Text(77, 22, 1), "╝");
  EXPECT_NE(shown.find("bij 5×5 van de beste oplossing die hij vindt"), std::string::npos) << shown;
  s.Key(kbEnter);
  EXPECT_NE(s.Text(2, 1, 5), "╔═[■]");
}

}  // namespace
