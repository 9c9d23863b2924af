// Mouse presses on controls that act on the release over them (buttons, the close icon), and
// the end of a press or a drag by a key when the release never comes.
#include <gtest/gtest.h>

#include <vector>

#include "support/scenario.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/status_line.h"
#include "ui/window.h"

namespace {

class PressApp : public TApplication {
 public:
  PressApp() { InitApplication(); }
  void InitStatusLine() override {
    StatusLine = new TStatusLine(
        TRect(0, Size.Y - 1, Size.X, Size.Y),
        NewStatusDef(0, 0xFFFF, NewStatusKey("~F1~ Hulp", kbF1, cmHelp, StdStatusKeys())));
  }
};

// A dialog at screen columns 10-39, rows 4-12, with two buttons: "Een" (face columns 13-21 on
// row 9, shadow column 22) and "Twee" (face columns 26-34), which has the focus.
constexpr int kTitleY = 4;
constexpr int kFaceY = 9;
constexpr int kEenX = 13;
constexpr int kCloseX = 12;

struct PressDialog {
  PressDialog() {
    s.Start([] { return new PressApp; });
    s.OnProgram([this] {
      dialog = new TDialog(TRect(10, 3, 40, 12), "Test");
      dialog->Insert(new TButton(TRect(3, 5, 13, 7), "~E~en", cmYes, bfDefault));
      dialog->Insert(new TButton(TRect(16, 5, 26, 7), "~T~wee", cmNo, bfNormal));
      result = Application->ExecuteDialog(dialog, nullptr);
      dialog = nullptr;
    });
  }
  bool Open() const { return dialog != nullptr; }
  // Whether "Een" is drawn pressed (shifted one column right) or raised.
  bool EenDown() const { return s.Text(17, kFaceY, 3) == "Een"; }
  bool EenUp() const { return s.Text(16, kFaceY, 3) == "Een"; }

  Scenario s;
  TDialog* dialog = nullptr;
  uint16_t result = 0;
};

class PressTest : public ::testing::Test, public PressDialog {};

TEST(PressTracking, AButtonActsOnlyOnAReleaseOverItsFace) {
  struct Case {
    const char* what;
    std::vector<TPoint> path;  // the press, the moves, the release
    uint16_t result;           // 0: the dialog stays open
  } cases[] = {
      {"released on the face", {{kEenX + 4, kFaceY}, {kEenX + 4, kFaceY}}, cmYes},
      {"released at the face's left edge", {{kEenX + 4, kFaceY}, {kEenX, kFaceY}}, cmYes},
      {"released on the dialog", {{kEenX + 4, kFaceY}, {kEenX + 4, kFaceY + 2}}, 0},
      {"released left of the face", {{kEenX + 4, kFaceY}, {kEenX - 1, kFaceY}}, 0},
      {"released on the shadow", {{kEenX + 4, kFaceY}, {kEenX + 9, kFaceY}}, 0},
      {"released under the face", {{kEenX + 4, kFaceY}, {kEenX + 4, kFaceY + 1}}, 0},
      {"released on the other button", {{kEenX + 4, kFaceY}, {28, kFaceY}}, 0},
      {"out and back",
       {{kEenX + 4, kFaceY}, {kEenX + 4, 12}, {kEenX + 5, kFaceY}, {kEenX + 5, kFaceY}},
       cmYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PressDialog d;
    ASSERT_TRUE(d.Open());
    Scenario& s = d.s;
    s.MouseDown(c.path.front().X, c.path.front().Y);
    for (size_t i = 1; i + 1 < c.path.size(); ++i) s.MouseMove(c.path[i].X, c.path[i].Y);
    s.MouseUp(c.path.back().X, c.path.back().Y);
    EXPECT_EQ(d.result, c.result);
    EXPECT_EQ(d.Open(), c.result == 0);
    if (d.Open()) {
      EXPECT_TRUE(d.EenUp());
    }
  }
}

TEST_F(PressTest, ThePressedLookFollowsTheMouse) {
  EXPECT_TRUE(EenUp());
  s.MouseDown(kEenX + 4, kFaceY);
  EXPECT_TRUE(EenDown());
  s.MouseMove(kEenX + 4, 12);
  EXPECT_TRUE(EenUp());
  s.MouseMove(kEenX + 2, kFaceY);
  EXPECT_TRUE(EenDown());
  s.MouseUp(kEenX + 4, 12);
  EXPECT_TRUE(EenUp());
  EXPECT_TRUE(Open());
}

TEST_F(PressTest, TheCloseIconActsOnlyOnAReleaseOverIt) {
  EXPECT_EQ(s.Text(kCloseX, kTitleY, 3), "[■]");
  const TRect bounds = dialog->GetBounds();
  // Released on the title line beside the icon, or below it: nothing, and no drag either.
  s.MouseDown(kCloseX + 1, kTitleY);
  s.MouseMove(kCloseX + 6, kTitleY);
  s.MouseUp(kCloseX + 6, kTitleY);
  s.MouseDown(kCloseX + 1, kTitleY);
  s.MouseUp(kCloseX + 1, kTitleY + 1);
  s.MouseDown(kCloseX + 1, kTitleY);
  s.MouseUp(kCloseX + 3, kTitleY);
  ASSERT_TRUE(Open());
  EXPECT_EQ(dialog->GetBounds(), bounds);
  s.MouseDown(kCloseX, kTitleY);
  s.MouseMove(kCloseX + 6, kTitleY);
  s.MouseUp(kCloseX + 2, kTitleY);
  EXPECT_FALSE(Open());
  EXPECT_EQ(result, cmCancel);
}

// A key ends a press or a drag whose release was lost, and then acts as it always does.
TEST_F(PressTest, AKeyEndsAButtonPressAndActs) {
  s.MouseDown(kEenX + 4, kFaceY);
  EXPECT_TRUE(EenDown());
  s.Key(kbEsc);
  EXPECT_FALSE(Open());
  EXPECT_EQ(result, cmCancel);
}

TEST_F(PressTest, AHotLetterDuringAPressPressesItsButton) {
  s.MouseDown(kEenX + 4, kFaceY);
  s.Key('t');
  EXPECT_FALSE(Open());
  EXPECT_EQ(result, cmNo);
}

TEST(PressTracking, AKeyEndsADragAndActs) {
  struct Case {
    uint16_t key;
    uint16_t result;
  } cases[] = {// Enter presses "Twee": it has the focus, and with it the default role.
               {kbEsc, cmCancel},
               {kbEnter, cmNo},
               {kbAltE, cmYes}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PressDialog d;
    d.s.MouseDown(20, kTitleY);
    d.s.MouseMove(23, kTitleY + 2);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.dialog->Origin, (TPoint{13, 5}));
    d.s.Key(c.key);
    EXPECT_FALSE(d.Open());
    EXPECT_EQ(d.result, c.result);
  }
}

TEST(PressTracking, AStatusKeyEndsAWindowDrag) {
  Scenario s;
  s.Start([] { return new PressApp; });
  TWindow* window = nullptr;
  s.OnProgram(
      [&] { window = Application->InsertWindow(new TWindow(TRect(5, 2, 40, 12), "Venster", 1)); });
  s.MouseDown(20, 3);
  s.MouseMove(22, 4);
  EXPECT_EQ(window->Origin, (TPoint{7, 3}));
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
}

TEST(PressTracking, AKeyEndsAPressOnTheStatusLine) {
  Scenario s;
  s.Start([] { return new PressApp; });
  const uint8_t idle = s.Attr(4, 24);
  s.MouseDown(4, 24);
  EXPECT_NE(s.Attr(4, 24), idle);  // " F1 Hulp " is drawn pressed
  s.Key(kbAltX);
  EXPECT_TRUE(s.Finished());
}

}  // namespace
