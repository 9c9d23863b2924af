/*
 * Opens message boxes in a scripted application and compares the drawn characters, the colours and
 * the returned command with what is expected. Open starts the modal call through the Scenario; the
 * call stays pending while the test reads the screen and sends keys or clicks. The shared field
 * result changes from kOpen to a command when that call returns, so one box has to end before the
 * next is opened. kBoxX holds for the 80-column screen; the test on the narrow screen reads whole
 * rows instead.
 */
#include "dialogs/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"
#include "ui/desktop.h"
#include "ui/text.h"
#include "ui/window.h"

namespace {

// \x03 centres the line it starts and \r ends a line, so the two \r leave a blank line between the
// texts. The literal is split after the second \x03 because a hex escape takes in every hex digit
// that follows: joined to "Andere" it would read as \x03A.
constexpr char kSolvedText[] =
    "\x03Goed zo !\r\r\x03"
    "Andere beginstand ?";
// The leading \r leaves the first text line empty, which puts PAUZE on box row 3 instead of row 2.
constexpr char kPauseText[] = "\r\x03PAUZE";
constexpr uint16_t kSolved = 0x0302;
constexpr uint16_t kPause = 0x0402;
// Still open: no result yet.
constexpr uint16_t kOpen = 0xFFFF;

// Grey dialog button attributes.
constexpr uint8_t kButtonNormal = 0x20;
constexpr uint8_t kButtonFocused = 0x2F;

// Built in a loop because the shade character takes several bytes in UTF-8, so the
// std::string(count, char) constructor cannot repeat it. 45 is the width of the box.
const std::string kPatternRow = [] {
  std::string r;
  for (int i = 0; i < 45; ++i) r += "░";
  return r;
}();

class TestApp : public TApplication {
 public:
  TestApp() { InitApplication(); }
  void Idle() override { ++Idles; }
  int Idles = 0;
};

// On an 80 x 25 screen the box covers desktop columns 17..61 and rows 7..15, which are
// screen rows 8..16.
constexpr int kBoxX = 17;
constexpr int kBoxY = 8;

struct MessageBoxes : ::testing::Test {
  explicit MessageBoxes(int width = 80) : s(width, 25) {
    // Start belongs in the constructor body: in the initializer list of s it would run before app
    // gets its default nullptr, which would then overwrite the pointer stored here.
    s.Start([this] { return app = new TestApp; });
  }
  void Open(std::string_view text, uint16_t options, const TFormatParams* params = nullptr) {
    result = kOpen;
    // The modal call is still running when OnProgram returns, so the lambda copies its arguments
    // instead of referring to Open's parameters. Those copies are shallow: the characters behind
    // text and the object behind params must live until the box is closed.
    s.OnProgram([this, text, options, params] { result = MessageBox(text, params, options); });
  }
  std::vector<std::string> Box(int x = kBoxX, int y = kBoxY) {
    std::vector<std::string> rows;
    for (int r = 0; r < 9; ++r) rows.push_back(s.Text(x, y + r, 45));
    return rows;
  }
  std::string ButtonRow() { return s.Text(kBoxX, kBoxY + 6, 45); }
  // Whether the desktop holds only its background again.
  bool DesktopEmpty() {
    size_t n = 0;
    s.OnProgram([&] { n = Desktop->SubViews().size(); });
    return n == 1;
  }

  Scenario s;
  TestApp* app = nullptr;
  uint16_t result = kOpen;
};

TEST_F(MessageBoxes, SolvedPromptOnScreen) {
  Open(kSolvedText, kSolved);
  EXPECT_EQ(Box(), (std::vector<std::string>{
                       "╔═[■]═══════════ Informatie ════════════════╗",
                       "║                                           ║",
                       "║                 Goed zo !                 ║",
                       "║                                           ║",
                       "║            Andere beginstand ?            ║",
                       "║                                           ║",
                       "║             Ja     ▄     Nee     ▄        ║",
                       "║         ▀▀▀▀▀▀▀▀▀▀▀▀  ▀▀▀▀▀▀▀▀▀▀▀▀        ║",
                       "╚═══════════════════════════════════════════╝",
                   }));
  // The odd spare column falls to the right: 17 columns of desktop on the left, 18 right.
  EXPECT_EQ(s.Text(kBoxX - 1, kBoxY, 1), "░");
  EXPECT_EQ(s.Text(kBoxX + 45, kBoxY, 1), "░");
  EXPECT_EQ(s.Text(kBoxX, kBoxY - 1, 45), kPatternRow);
  // The first button has the focus.
  EXPECT_EQ(s.Attr(kBoxX + 10, kBoxY + 6), kButtonFocused);
  // A lone pair of buttons takes 13 + 1 + 13 = 27 columns, so it starts at (45 - 27) / 2 = 9 and
  // the second button at 9 + 14 = 23. Columns 10 and 24 therefore lie just inside each.
  EXPECT_EQ(s.Attr(kBoxX + 24, kBoxY + 6), kButtonNormal);
  s.Key(kbEnter);
  EXPECT_EQ(result, cmYes);
  EXPECT_TRUE(DesktopEmpty());
  EXPECT_EQ(s.Text(kBoxX, kBoxY + 2, 3), "░░░");
}

TEST_F(MessageBoxes, PauseBoxOnScreen) {
  Open(kPauseText, kPause);
  std::vector<std::string> box = Box();
  EXPECT_EQ(box[2], "║                                           ║");
  EXPECT_EQ(box[3], "║                   PAUZE                   ║");
  EXPECT_EQ(box[6], "║                    OK     ▄               ║");
  EXPECT_EQ(box[7], "║                ▀▀▀▀▀▀▀▀▀▀▀▀               ║");
  EXPECT_EQ(s.Attr(kBoxX + 17, kBoxY + 6), kButtonFocused);
  s.Key(kbEnter);
  EXPECT_EQ(result, cmOK);
}

// Buttons stand in the order Ja, Nee, OK, Annuleren, 13 columns wide with one blank between,
// centred as a group. Three take 3 * 13 + 2 = 41 of the 43 inside columns. Four would need 55, so
// each gets (43 - 3) / 4 = 10.
TEST_F(MessageBoxes, ButtonColumns) {
  struct Case {
    uint16_t options;
    const char* row;
  } cases[] = {
      {mfOKButton, "║                    OK     ▄               ║"},
      {mfYesButton | mfNoButton, "║             Ja     ▄     Nee     ▄        ║"},
      {mfNoButton | mfCancelButton, "║            Nee     ▄  Annuleren  ▄        ║"},
      {mfYesButton | mfNoButton | mfOKButton, "║      Ja     ▄     Nee     ▄      OK     ▄ ║"},
      // Four buttons do not fit at 13 columns: they are narrowed to share the inside.
      {mfYesButton | mfNoButton | mfOKButton | mfCancelButton,
       "║   Ja    ▄    Nee   ▄    OK    ▄ Annuleren▄║"},
  };
  for (const auto& c : cases) {
    Open("Tekst", c.options);
    EXPECT_EQ(ButtonRow(), c.row) << c.options;
    // Esc answers cmCancel even where the box has no Annuleren button, and clears the desktop for
    // the next case.
    s.Key(kbEsc);
    EXPECT_EQ(result, cmCancel);
  }
  EXPECT_TRUE(DesktopEmpty());
}

TEST_F(MessageBoxes, TitleByKind) {
  struct Case {
    uint16_t options;
    const char* title;
    int column;  // of the blank before the title, in the box
  } cases[] = {
      {0x0000, " Waarschuwing ", 15}, {0x0401, " Fout ", 19},     {0x0302, " Informatie ", 16},
      {0x0003, " Bevestig ", 17},     {0x0F03, " Bevestig ", 17}, {0xF07B, " Bevestig ", 17},
  };
  for (const auto& c : cases) {
    Open("Tekst", c.options);
    // The title is centred with its blanks: " Fout " is 6 wide, and (45 - 6) / 2 gives column 19.
    // 0xF07B ends in the same two bits as 0x0003 and gets the same title, whatever the higher bits
    // hold.
    EXPECT_EQ(s.Text(kBoxX + c.column, kBoxY, CStrLen(c.title)), c.title) << c.options;
    s.Key(kbEsc);
    EXPECT_EQ(result, cmCancel) << c.options;
  }
}

TEST_F(MessageBoxes, EscAndCloseIconCancel) {
  // Two buttons, one OK button, no button at all, and Annuleren alone.
  for (uint16_t options : {kSolved, kPause, uint16_t{0x0002}, uint16_t{0x0802}}) {
    Open("Tekst", options);
    s.Key(kbEsc);
    EXPECT_EQ(result, cmCancel) << options;
    Open("Tekst", options);
    // Column 3 of the top row is the close icon's square in "╔═[■]".
    s.Click(kBoxX + 3, kBoxY);
    EXPECT_EQ(result, cmCancel) << options;
  }
  EXPECT_TRUE(DesktopEmpty());
}

TEST_F(MessageBoxes, TabCyclesTheButtons) {
  Open(kSolvedText, kSolved);
  const int ja = kBoxX + 10, nee = kBoxX + 24, row = kBoxY + 6;
  s.Key(kbTab);
  EXPECT_EQ(s.Attr(ja, row), kButtonNormal);
  EXPECT_EQ(s.Attr(nee, row), kButtonFocused);
  s.Key(kbTab);
  EXPECT_EQ(s.Attr(ja, row), kButtonFocused);
  EXPECT_EQ(s.Attr(nee, row), kButtonNormal);
  // An odd number of Tabs leaves the focus on Nee, so the cmNo below cannot come from the button
  // that had it at the start.
  s.Key(kbTab);
  // Enter presses the button that has the focus.
  s.Key(kbEnter);
  EXPECT_EQ(result, cmNo);
}

TEST_F(MessageBoxes, HotKeys) {
  struct Case {
    uint16_t options;
    uint16_t key;
    uint16_t result;
  } cases[] = {
      {kSolved, 'j', cmYes},  {kSolved, 'J', cmYes},   {kSolved, kbAltJ, cmYes},
      {kSolved, 'n', cmNo},   {kSolved, kbAltN, cmNo}, {kPause, 'k', cmOK},
      {kPause, kbAltK, cmOK}, {0x0F02, 'N', cmNo},     {0x0F02, kbAltK, cmOK},
  };
  for (const auto& c : cases) {
    Open("Tekst", c.options);
    s.Key(c.key);
    EXPECT_EQ(result, c.result) << c.options << " " << c.key;
    // A key that failed to close the box would otherwise leave it open under the next case.
    if (result == kOpen) s.Key(kbEsc);
  }
}

TEST_F(MessageBoxes, AnnulerenHasNoHotKey) {
  // One box serves the whole loop; the final 'k' shows that it was still taking keys after the
  // ones it ignored.
  Open("Tekst", mfOKButton | mfCancelButton);
  for (uint16_t key : {uint16_t{'a'}, uint16_t{'A'}, uint16_t{kbAltA}, uint16_t{'u'}}) {
    s.Key(key);
    EXPECT_EQ(result, kOpen) << key;
  }
  s.Key('k');
  EXPECT_EQ(result, cmOK);
}

TEST_F(MessageBoxes, WithoutButtonsOnlyEscOrCloseIconEnd) {
  Open("Alleen tekst", mfError);
  EXPECT_EQ(ButtonRow(), "║                                           ║");
  for (uint16_t key :
       {uint16_t{kbEnter}, uint16_t{kbSpace}, uint16_t{kbTab}, uint16_t{'j'}, uint16_t{kbAltK}}) {
    s.Key(key);
    EXPECT_EQ(result, kOpen) << key;
  }
  s.Key(kbEsc);
  EXPECT_EQ(result, cmCancel);
  Open("Alleen tekst", mfError);
  s.Key(kbEnter);
  s.Click(kBoxX + 3, kBoxY);
  EXPECT_EQ(result, cmCancel);
}

TEST_F(MessageBoxes, ExpandsPlaceholders) {
  const TFormatParams params = {int32_t{12}, std::string("5x5")};
  Open("%d zetten op %s", mfInformation | mfOKButton, &params);
  // Without \x03 the text starts at the left, 3 columns into the box. It is 16 characters long,
  // and the 24 blanks check the rest of the 40 columns.
  EXPECT_EQ(s.Text(kBoxX + 3, kBoxY + 2, 40), "12 zetten op 5x5" + std::string(24, ' '));
  s.Key(kbEnter);
}

TEST_F(MessageBoxes, IdleRunsWhileOpen) {
  Open(kPauseText, kPause);
  // Read after the box is open, so that idle calls during start-up do not count.
  int before = app->Idles;
  s.Advance(1000);
  s.Advance(1000);
  EXPECT_GE(app->Idles, before + 2);
  s.Key(kbEsc);
  EXPECT_EQ(result, cmCancel);
}

TEST_F(MessageBoxes, RectInTheGroupThatRunsIt) {
  // The same rectangle lies in the desktop's coordinates, or in the screen's with
  // mfInsertInApp.
  for (uint16_t options : {uint16_t{mfOKButton}, uint16_t{mfOKButton | mfInsertInApp}}) {
    // The desktop begins one row below the top of the screen, so its row 0 is screen row 1.
    int top = (options & mfInsertInApp) ? 0 : 1;
    result = kOpen;
    bool inApp = false;
    // Captures by reference are possible here because the box ends at the 'k' below, while options
    // and the other locals still exist.
    s.OnProgram([&] { result = MessageBoxRect(TRect(0, 0, 45, 9), "Tekst", nullptr, options); });
    // Runs while the first call is still waiting in its box. A dialog run by the desktop is not
    // among the application's own subviews, so the cast then gives null.
    s.OnProgram([&] { inApp = dynamic_cast<TDialog*>(Application->SubViews().back()) != nullptr; });
    EXPECT_EQ(inApp, (options & mfInsertInApp) != 0);
    EXPECT_EQ(s.Text(0, top, 5), "╔═[■]");
    EXPECT_EQ(s.Text(3, top + 2, 5), "Tekst");
    s.Key('k');
    EXPECT_EQ(result, cmOK);
  }
  EXPECT_TRUE(DesktopEmpty());
}

struct NarrowDesktop : MessageBoxes {
  NarrowDesktop() : MessageBoxes(40) {}
};

TEST_F(NarrowDesktop, TooWideBoxIsClippedToTheScreenWithItsFrameAndButton) {
  Open(kPauseText, kPause);
  // 45 columns in 40: the box fills the width, its frame, text and button narrowed with it.
  const std::vector<std::string> box = {
      "╔═[■]═════════ Informatie ═════════════╗", "║                                      ║",
      "║                                      ║", "║                 PAUZE                ║",
      "║                                      ║", "║                                      ║",
      "║                 OK     ▄             ║", "║              ▀▀▀▀▀▀▀▀▀▀▀             ║",
      "╚══════════════════════════════════════╝",
  };
  // Whole rows are compared, so the box must reach both screen edges. The button shrinks from 13
  // columns to 12, which leaves 11 shadow blocks below it instead of 12.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(s.Row(kBoxY + i), box[i]) << "row " << kBoxY + i;
  s.Key(kbEnter);
  EXPECT_EQ(result, cmOK);
}

}  // namespace
