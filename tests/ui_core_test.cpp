#include <gtest/gtest.h>

#include <cctype>

#include "support/scenario.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/frame.h"
#include "ui/framed_text.h"
#include "ui/group.h"
#include "ui/program.h"
#include "ui/static_text.h"
#include "ui/text.h"
#include "ui/window.h"

namespace {

class TestApp : public TApplication {
 public:
  TestApp() { InitApplication(); }
};

TEST(UiCore, DialogEndsWithButtonCommand) {
  Scenario s;
  uint16_t result = 0;
  s.Start([] { return new TestApp; });
  s.OnProgram([&] {
    auto* d = new TDialog(TRect(10, 3, 40, 12), "Test");
    d->Insert(new TStaticText(TRect(2, 2, 28, 4), "\x03Hallo"));
    d->Insert(new TButton(TRect(10, 5, 20, 7), "O~K~", cmOK, bfDefault));
    result = Application->ExecuteDialog(d, nullptr);
  });
  EXPECT_EQ(s.Text(10, 4, 30), "╔═[■]═══════ Test ═══════════╗");
  // The dialog casts its shadow as soon as it is shown: two columns right, one row below.
  EXPECT_EQ(s.Attr(40, 6), kShadowAttr);
  EXPECT_EQ(s.Attr(41, 13), kShadowAttr);
  EXPECT_NE(s.Attr(42, 6), kShadowAttr);
  s.Key(kbEnter);
  EXPECT_EQ(result, cmOK);
  EXPECT_NE(s.Attr(40, 6), kShadowAttr);
}

}  // namespace

namespace {

TEST(UiCore, DialogIsDraggedByItsTitleLine) {
  Scenario s;
  uint16_t result = 0;
  s.Start([] { return new TestApp; });
  std::string background = s.Row(10);
  TDialog* dialog = nullptr;
  s.OnProgram([&] {
    dialog = new TDialog(TRect(10, 3, 40, 12), "Test");
    dialog->Insert(new TButton(TRect(10, 5, 20, 7), "O~K~", cmOK, bfDefault));
    result = Application->ExecuteDialog(dialog, nullptr);
  });
  // Press on the title line (screen row 4), drag 5 right and 3 down, release.
  s.MouseDown(20, 4);
  s.MouseMove(22, 5);
  s.MouseMove(25, 7);
  s.MouseUp(25, 7);
  EXPECT_EQ(dialog->GetBounds(), TRect(15, 6, 45, 15));
  EXPECT_EQ(s.Text(15, 7, 3), "╔═[");
  // Where the dialog was, the desktop shows again.
  EXPECT_EQ(s.Text(10, 4, 5), s.Text(10, 22, 5));
  // It cannot leave the desktop upwards.
  s.MouseDown(30, 7);
  s.MouseMove(30, 0);
  s.MouseUp(30, 0);
  EXPECT_EQ(dialog->Origin.Y, 0);
  s.Key(kbEsc);
  EXPECT_EQ(result, cmCancel);
  EXPECT_EQ(s.Row(10), background);
}

}  // namespace

namespace {

// A button of one row has no shadow row but keeps its shadow column, a blank that parts it
// from a button beside it; a title wider than the face loses its leading blanks first.
TEST(UiCore, NarrowAndFlatButtonsKeepTheirTitleAndTheirGap) {
  Scenario s;
  s.Start([] { return new TestApp; });
  s.OnProgram([&] {
    auto* d = new TDialog(TRect(10, 3, 40, 12), "Test");
    d->Insert(new TButton(TRect(2, 2, 5, 3), "12", cmYes, bfNormal));
    d->Insert(new TButton(TRect(7, 2, 9, 3), " 7", cmYes, bfNormal));
    d->Insert(new TButton(TRect(11, 2, 13, 4), " 7", cmYes, bfNormal));
    d->Insert(new TButton(TRect(15, 2, 16, 3), " 7", cmYes, bfNormal));
    d->Insert(new TButton(TRect(18, 2, 24, 3), "~O~K", cmOK, bfDefault));
    Application->ExecuteDialog(d, nullptr);
  });
  // The shadow row of the button of two rows.
  EXPECT_EQ(s.Text(21, 7, 2), " ▀");
  const uint8_t shadow = s.Attr(21, 7);
  struct Case {
    int x, width;
    std::string face;
  } const cases[] = {{12, 3, "12"}, {17, 2, "7"}, {21, 2, "7"}, {25, 1, ""}, {28, 6, " OK  "}};
  for (const Case& c : cases) {
    const int gap = c.x + c.width - 1;
    EXPECT_EQ(s.Text(c.x, 6, c.width - 1), c.face) << c.x;
    EXPECT_EQ(s.Attr(gap, 6), shadow) << c.x;
    if (c.width > 1) {
      EXPECT_NE(s.Attr(c.x, 6), shadow) << c.x;
    }
  }
  EXPECT_EQ(s.Text(22, 6, 1), "▄");
  EXPECT_EQ(s.Text(25, 6, 1), " ");
  EXPECT_EQ(s.Text(14, 6, 1), " ");
  s.Key(kbEsc);
}

TEST(UiCore, StaticTextWrapsBreaksAndCentres) {
  struct Case {
    int width;
    const char* text;
    std::vector<std::string> rows;
  } cases[] = {
      {10, "een twee drie vier", {"een twee  ", "drie vier ", "          "}},
      {10, "a\rb\r\rc", {"a         ", "b         ", "          "}},
      {10, "\x03mid\rleft", {"   mid    ", "left      ", "          "}},
      // A centred line stays centred when it wraps; the next line break ends the centring.
      {10,
       "\x03"
       "aaaa bbbb cccc",
       {"aaaa bbbb ", "   cccc   ", "          "}},
      // A word longer than the width is cut at the width.
      {10, "abcdefghijklmn", {"abcdefghij", "klmn      ", "          "}},
      // Wrapping and centring count characters, not the bytes of their UTF-8 form.
      {12, "Tweeën café", {"Tweeën café ", "            ", "            "}},
      {12, "\x03Tweeën café\rcafé", {"Tweeën café ", "café        ", "            "}},
      {12, "\x03één twee", {"  één twee  ", "            ", "            "}},
      {12, "Tweeën café Tweeën", {"Tweeën café ", "Tweeën      ", "            "}},
      {12, "ééééééééééééé", {"éééééééééééé", "é           ", "            "}},
  };
  for (const auto& c : cases) {
    Scenario s;
    s.Start([] { return new TestApp; });
    s.OnProgram([&] { Desktop->Insert(new TStaticText(TRect(5, 5, 5 + c.width, 8), c.text)); });
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(s.Text(5, 6 + r, c.width), c.rows[r]) << c.text << " row " << r;
  }
}

}  // namespace

namespace {

// The decoder, the buttons, the clusters and the menus read Alt keys through one table.
TEST(UiCore, AltCodesOfLettersAndDigits) {
  struct Case {
    char c;
    uint16_t code;
  } cases[] = {{'a', kbAltA}, {'Z', kbAltZ}, {'m', kbAltM}, {'q', kbAltQ}, {'P', kbAltP},
               {'x', kbAltX}, {'1', kbAlt1}, {'9', kbAlt9}, {'0', kbAlt0}};
  for (const auto& c : cases) {
    EXPECT_EQ(GetAltCode(c.c), c.code) << c.c;
    EXPECT_EQ(GetAltChar(c.code), std::toupper(static_cast<unsigned char>(c.c))) << c.c;
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    EXPECT_EQ(GetAltCode(c), GetAltCode(static_cast<char>(c - 'a' + 'A'))) << c;
    EXPECT_EQ(GetAltChar(GetAltCode(c)), c - 'a' + 'A') << c;
  }
  for (char c : {' ', '~', '-', '\0'}) EXPECT_EQ(GetAltCode(c), 0) << int(c);
  // A key with a character, or a scan code of no letter, is no Alt key.
  const uint16_t notAlt[] = {kbEnter, kbSpace, kbF1, kbLeft, 'a'};
  for (uint16_t k : notAlt) EXPECT_EQ(GetAltChar(k), 0) << k;
}

}  // namespace

namespace {

// Texts are cut to their first 255 (static text) or 80 (framed text, window title) characters,
// however many bytes those take.
TEST(UiCore, TextsKeepWholeCharacters) {
  std::string many;
  for (int i = 0; i < 300; ++i) many += "é";
  TStaticText text(TRect(0, 0, 10, 1), many);
  TFramedText framed(TRect(0, 0, 10, 1), many);
  TWindow window(TRect(0, 0, 10, 5), many, wnNoNumber);
  EXPECT_EQ(text.Text, many.substr(0, 2 * 255));
  EXPECT_EQ(framed.Text, many.substr(0, 2 * 80));
  EXPECT_EQ(window.Title, many.substr(0, 2 * 80));
  EXPECT_EQ(TStaticText(TRect(0, 0, 10, 1), "kort").Text, "kort");
}

TEST(UiCore, TextMeasures) {
  EXPECT_EQ(CodePointCount("Tweeën café"), 11);
  EXPECT_EQ(CodePointCount(""), 0);
  EXPECT_EQ(CStrLen("~T~weeën"), 6);
  EXPECT_EQ(FirstCodePoints("Tweeën café", 6), "Tweeën");
  EXPECT_EQ(FirstCodePoints("ab", 5), "ab");
  EXPECT_EQ(DecodeUtf8("aé€"), U"aé€");
  // A malformed byte is one character of its own.
  EXPECT_EQ(DecodeUtf8("a\xC3z"), U"a\uFFFDz");
}

}  // namespace

namespace {

// Only a selectable view can become a group's current view.
TEST(UiCore, SelectTakesOnlySelectableViews) {
  TGroup group(TRect(0, 0, 20, 10));
  auto* button = new TButton(TRect(0, 0, 10, 2), "~E~en", cmOK, bfNormal);
  auto* text = new TStaticText(TRect(0, 3, 10, 4), "tekst");
  group.Insert(button);
  group.Insert(text);
  ASSERT_EQ(group.Current, button);
  text->Select();
  EXPECT_EQ(group.Current, button);
  EXPECT_FALSE(text->GetState(sfSelected));
}

}  // namespace

namespace {

struct FitCase {
  const char* what;
  TRect limit;
  TRect window;  // where the window is put
  // Expected bounds of the text, the upper button and the lower button, in the window.
  TRect text, upper, lower;
};

TEST(UiCore, FitIntoKeepsFrameAndControlsInside) {
  // A 40 x 12 dialog: a text of rows 2 to 8, a button at rows 5-6 on the right and one
  // right below it at rows 7-8, and a button at the bottom (rows 9-10) in the middle.
  const FitCase cases[] = {
      {"fits: nothing changes", TRect(0, 0, 80, 23), TRect(20, 5, 60, 17), TRect(2, 2, 26, 9),
       TRect(28, 5, 38, 7), TRect(28, 7, 38, 9)},
      {"moved in from off the right", TRect(0, 0, 50, 23), TRect(10, 5, 50, 17), TRect(2, 2, 26, 9),
       TRect(28, 5, 38, 7), TRect(28, 7, 38, 9)},
      // Four rows fewer: the bottom button (rows 5-6) ends above the new bottom edge, the
      // lower right button goes as far up, pushing the upper one above it; the text keeps
      // its top and ends above the bottom button, the one beneath it.
      {"four rows fewer", TRect(0, 0, 80, 8), TRect(20, 0, 60, 8), TRect(2, 2, 26, 5),
       TRect(28, 3, 38, 5), TRect(28, 5, 38, 7)},
      // Twenty columns fewer: both edges of each view in proportion to the interior.
      {"twenty columns fewer", TRect(0, 0, 20, 23), TRect(0, 5, 20, 17), TRect(1, 2, 13, 9),
       TRect(14, 5, 19, 7), TRect(14, 7, 19, 9)},
      // Far too narrow: each button keeps 4 columns, inside the frame.
      {"eight columns", TRect(0, 0, 8, 23), TRect(0, 5, 8, 17), TRect(1, 2, 5, 9),
       TRect(3, 5, 7, 7), TRect(3, 7, 7, 9)},
  };
  for (const FitCase& c : cases) {
    Scenario s(80, 25);
    s.Start([] { return new TProgram; });
    TDialog* d = nullptr;
    TStaticText* text = nullptr;
    TButton *upper = nullptr, *lower = nullptr, *bottom = nullptr;
    s.OnProgram([&] {
      d = new TDialog(TRect(20, 5, 60, 17), "Test");
      text = new TStaticText(TRect(2, 2, 26, 9), "Een tekst die over meer regels loopt.");
      upper = new TButton(TRect(28, 5, 38, 7), "~B~oven", 1000, bfNormal);
      lower = new TButton(TRect(28, 7, 38, 9), "~O~nder", 1001, bfNormal);
      bottom = new TButton(TRect(15, 9, 25, 11), "O~K~", cmOK, bfDefault);
      d->Insert(text);
      d->Insert(upper);
      d->Insert(lower);
      d->Insert(bottom);
      d->FitInto(c.limit);
    });
    EXPECT_EQ(d->GetBounds(), c.window) << c.what;
    EXPECT_EQ(text->GetBounds(), c.text) << c.what;
    EXPECT_EQ(upper->GetBounds(), c.upper) << c.what;
    EXPECT_EQ(lower->GetBounds(), c.lower) << c.what;
    // The bottom button always ends right above the frame's bottom row.
    EXPECT_EQ(bottom->GetBounds().B.Y, d->Size.Y - 1) << c.what;
    EXPECT_EQ(d->Frame->GetBounds(), d->GetExtent()) << c.what;
    // Room again: everything as it was built.
    s.OnProgram([&] { d->FitInto(TRect(0, 0, 80, 23)); });
    EXPECT_EQ(d->GetBounds(), TRect(20, 5, 60, 17)) << c.what;
    EXPECT_EQ(text->GetBounds(), TRect(2, 2, 26, 9)) << c.what;
    EXPECT_EQ(lower->GetBounds(), TRect(28, 7, 38, 9)) << c.what;
    EXPECT_EQ(bottom->GetBounds(), TRect(15, 9, 25, 11)) << c.what;
    s.OnProgram([&] { delete d; });
  }
}

}  // namespace
