// What the terminal can show (terminfo, NO_COLOR) and how the frame differ draws the game's
// colours on 16, 8 and no colours.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/game_fixture.h"
#include "support/screen_model.h"
#include "support/temp_dir.h"
#include "ui/palettes.h"
#include "ui/terminal_caps.h"
#include "ui/terminal_driver.h"
#include "ui/terminal_output.h"

namespace {

// Terminal types compiled into a private terminfo folder, so that the tests do not depend on
// the entries the system has.
constexpr const char* kTerminfoSource =
    "getorde-eight|eight colours,\n"
    "\tcolors#8, pairs#64, bold=\\E[1m, dim=\\E[2m, rev=\\E[7m, smul=\\E[4m, sgr0=\\E[m,\n"
    "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n"
    "getorde-eight-plain|eight colours without bold,\n"
    "\tcolors#8, pairs#64, sgr0=\\E[m, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n"
    "getorde-256|many colours,\n"
    "\tcolors#256, pairs#32767, bold=\\E[1m, rev=\\E[7m, smul=\\E[4m, sgr0=\\E[m,\n"
    "\tsetaf=\\E[38;5;%p1%dm, setab=\\E[48;5;%p1%dm,\n"
    "getorde-mono|no colour,\n"
    "\tbold=\\E[1m, rev=\\E[7m, smul=\\E[4m, sgr0=\\E[m,\n";

// Sets or unsets a variable of the environment for one scope.
class EnvFor {
 public:
  EnvFor(const char* name, const char* value) : Name(name) {
    if (const char* old = getenv(name)) Old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvFor() {
    if (Old)
      setenv(Name, Old->c_str(), 1);
    else
      unsetenv(Name);
  }
  EnvFor(const EnvFor&) = delete;
  EnvFor& operator=(const EnvFor&) = delete;

 private:
  const char* Name;
  std::optional<std::string> Old;
};

class TerminalColours : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteText(Dir / "test.ti", kTerminfoSource);
    const std::string tic = "tic -o '" + Dir / "db" + "' '" + Dir / "test.ti" + "' 2>/dev/null";
    ASSERT_EQ(std::system(tic.c_str()), 0) << "tic (ncurses-bin) compiles the test entries";
    Terminfo.emplace("TERMINFO", (Dir / "db").c_str());
    TerminfoDirs.emplace("TERMINFO_DIRS", nullptr);
  }

  TempDir Dir;
  std::optional<EnvFor> Terminfo;
  std::optional<EnvFor> TerminfoDirs;
};

TEST_F(TerminalColours, CapabilitiesComeFromTheTerminfoEntry) {
  struct Case {
    const char* term;
    bool known;
    int colours;
    bool bold, dim, reverse;
    TColourMode mode;
  } cases[] = {
      {"getorde-eight", true, 8, true, true, true, TColourMode::Eight},
      {"getorde-eight-plain", true, 8, false, false, false, TColourMode::Eight},
      {"getorde-256", true, 256, true, false, true, TColourMode::Sixteen},
      {"getorde-mono", true, 0, true, false, true, TColourMode::Mono},
      // Unknown, empty or absurd types keep the colours of today's terminals.
      {"getorde-no-such-terminal", false, 16, true, false, true, TColourMode::Sixteen},
      {"", false, 16, true, false, true, TColourMode::Sixteen},
      {"../../etc/passwd", false, 16, true, false, true, TColourMode::Sixteen},
  };
  for (const Case& c : cases) {
    TTerminalCaps caps = ReadTerminalCaps(c.term);
    EXPECT_EQ(caps.Known, c.known) << c.term;
    EXPECT_EQ(caps.Colours, c.colours) << c.term;
    EXPECT_EQ(caps.Bold, c.bold) << c.term;
    EXPECT_EQ(caps.Dim, c.dim) << c.term;
    EXPECT_EQ(caps.Reverse, c.reverse) << c.term;
    EXPECT_EQ(caps.Mode(nullptr), c.mode) << c.term;
    // NO_COLOR set and not empty takes the colour away on every terminal; empty it does not.
    EXPECT_EQ(caps.Mode("1"), TColourMode::Mono) << c.term;
    EXPECT_EQ(caps.Mode(""), c.mode) << c.term;
  }
}

TEST_F(TerminalColours, DriverTakesTheModeFromTermAndNoColor) {
  struct Case {
    const char* term;
    const char* noColour;
    bool mono;
    TColourMode mode;
  } cases[] = {
      {"getorde-256", nullptr, false, TColourMode::Sixteen},
      {"getorde-eight", nullptr, false, TColourMode::Eight},
      {"getorde-eight", "", false, TColourMode::Eight},
      {"getorde-eight", "1", true, TColourMode::Mono},
      {"getorde-256", "yes", true, TColourMode::Mono},
      {"getorde-mono", nullptr, true, TColourMode::Mono},
      {"getorde-no-such-terminal", nullptr, false, TColourMode::Sixteen},
  };
  for (const Case& c : cases) {
    EnvFor term("TERM", c.term);
    EnvFor noColour("NO_COLOR", c.noColour);
    TTerminalDriver driver(-1, -1);
    EXPECT_EQ(driver.Monochrome(), c.mono) << c.term << " " << (c.noColour ? c.noColour : "-");
  }
}

TTerminalCaps CapsFor(TColourMode mode, bool bold = true) {
  TTerminalCaps caps;
  caps.Known = true;
  caps.Colours = mode == TColourMode::Mono ? 0 : mode == TColourMode::Eight ? 8 : 256;
  caps.Bold = bold;
  caps.Dim = true;
  return caps;
}

TEST(ColourSequences, EachModeWritesItsOwnParameters) {
  const TTerminalCaps eight = CapsFor(TColourMode::Eight);
  const TTerminalCaps eightPlain = CapsFor(TColourMode::Eight, false);
  const TTerminalCaps mono = CapsFor(TColourMode::Mono);
  TTerminalCaps bare = mono;
  bare.Bold = bare.Dim = bare.Underline = bare.Reverse = false;
  struct Case {
    uint8_t attr;
    TColourMode mode;
    const TTerminalCaps* caps;
    const char* sgr;
  } cases[] = {
      // 16 colours as before: bright forms 90-97 and 100-107.
      {0x1F, TColourMode::Sixteen, &eight, "97;44"},
      {0x2E, TColourMode::Sixteen, &eight, "93;42"},
      {0x78, TColourMode::Sixteen, &eight, "90;47"},
      // 8 colours: bright as bold, never 90-97.
      {0x1F, TColourMode::Eight, &eight, "0;1;37;44"},
      {0x2E, TColourMode::Eight, &eight, "0;1;33;42"},
      {0x20, TColourMode::Eight, &eight, "0;30;42"},
      {0x1F, TColourMode::Eight, &eightPlain, "0;37;44"},
      // Bright white on grey would vanish: black (bold) instead.
      {0x7F, TColourMode::Eight, &eight, "0;1;30;47"},
      // Dark grey: bold black on a light background, grey on a dark one.
      {0x78, TColourMode::Eight, &eight, "0;1;30;47"},
      {0x08, TColourMode::Eight, &eight, "0;37;40"},
      // A bright background takes its dark form.
      {0x9F, TColourMode::Eight, &eight, "0;1;37;44"},
      // Monochrome: attributes only.
      {0x07, TColourMode::Mono, &mono, "0"},
      {0x70, TColourMode::Mono, &mono, "0;7"},
      {0x0F, TColourMode::Mono, &mono, "0;1"},
      {0x7F, TColourMode::Mono, &mono, "0;7;1"},
      {0x08, TColourMode::Mono, &mono, "0;2"},
      {0x79, TColourMode::Mono, &mono, "0;7;1;4"},
      // A terminal without any of them gets plain text.
      {0x79, TColourMode::Mono, &bare, "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TTerminalOutput::Sgr(c.attr, c.mode, *c.caps), c.sgr)
        << std::hex << int(c.attr) << " mode " << int(c.mode);
  }
}

// The ANSI colour of an SGR parameter list, -1 when it names none: what a terminal shows.
struct TLook {
  int Fg = 7, Bg = 0;
  bool Bold = false;
};

TLook LookOf(const std::string& sgr) {
  TLook look;
  size_t at = 0;
  while (at <= sgr.size()) {
    size_t end = sgr.find(';', at);
    if (end == std::string::npos) end = sgr.size();
    const int p = std::stoi(sgr.substr(at, end - at));
    if (p == 1) look.Bold = true;
    if (p >= 30 && p <= 37) look.Fg = p - 30;
    if (p >= 40 && p <= 47) look.Bg = p - 40;
    at = end + 1;
  }
  return look;
}

TEST(ColourSequences, EveryColourOfTheProgramStaysLegibleOnEightColours) {
  const TTerminalCaps eight = CapsFor(TColourMode::Eight);
  std::set<uint8_t> attrs(CAppColor.begin(), CAppColor.end());
  attrs.insert(kShadowAttr);
  for (uint8_t attr : attrs) {
    // Entries that are never drawn (the reserved ones) are black on black.
    if (attr == 0x00) continue;
    const TLook look = LookOf(TTerminalOutput::Sgr(attr, TColourMode::Eight, eight));
    EXPECT_NE(look.Fg, look.Bg) << std::hex << int(attr);
  }
  // Hot letters stand out from their menu item, selected or not (entries 2 and 4, 5 and 7).
  for (auto [text, hot] : {std::pair{1, 3}, std::pair{4, 6}}) {
    const TLook t =
        LookOf(TTerminalOutput::Sgr(uint8_t(CAppColor[text]), TColourMode::Eight, eight));
    const TLook h =
        LookOf(TTerminalOutput::Sgr(uint8_t(CAppColor[hot]), TColourMode::Eight, eight));
    EXPECT_NE(t.Fg, h.Fg) << text;
  }
}

TEST(ColourSequences, MonochromePaletteMatchesTheColourOne) {
  EXPECT_EQ(CAppMonochrome.size(), CAppColor.size());
}

// Renders the presented screen through a frame differ in `mode` into a terminal model.
TScreenModel Rendered(const TScreenBuffer& screen, TColourMode mode) {
  TTerminalOutput out;
  out.SetColours(mode, CapsFor(mode));
  TScreenModel model(screen.Width, screen.Height);
  model.Feed(out.Render(screen));
  return model;
}

// What a person sees in a cell: its colours after reverse video, and bold, dim, underline.
std::tuple<int, int, int> Seen(const TScreenModel& m, TPoint p) {
  const uint8_t style = m.StyleAt(p.X, p.Y);
  int fg = m.AttrAt(p.X, p.Y) & 0x0F, bg = m.AttrAt(p.X, p.Y) >> 4;
  if (style & TScreenModel::kReverse) std::swap(fg, bg);
  return {fg, bg, style & ~TScreenModel::kReverse};
}

TEST(ColourSequences, TilesHoleAndMarkedTileTellApartInEveryMode) {
  for (TColourMode mode : {TColourMode::Sixteen, TColourMode::Eight, TColourMode::Mono}) {
    SCOPED_TRACE("mode " + std::to_string(int(mode)));
    GameScenario s;
    s.Driver.Mono = mode == TColourMode::Mono;
    s.StartGame();
    std::vector<int> board = GameScenario::Ordered(4);
    std::swap(board[14], board[15]);  // the hole at row 4, column 3
    s.SetBoard(board);
    s.OnProgram([&] { s.Game()->Board()->Mark({4, 4}); });
    const TScreenModel m = Rendered(s.Driver.Screen(), mode);
    if (mode == TColourMode::Mono) {
      EXPECT_EQ(m.ColourParams, 0);
    } else {
      EXPECT_GT(m.ColourParams, 0);
    }
    const TPoint tile = s.TileCell(1, 1), hole = s.TileCell(4, 3), marked = s.TileCell(4, 4);
    // The face next to the digits, the digits, the hole and the marked tile's face.
    const TPoint face{static_cast<int16_t>(tile.X - 1), tile.Y};
    const TPoint markedFace{static_cast<int16_t>(marked.X - 1), marked.Y};
    EXPECT_EQ(m.Text(tile.X, tile.Y, 3), " 1 ");
    EXPECT_EQ(m.Text(marked.X, marked.Y, 3), "15 ");
    EXPECT_EQ(m.Text(hole.X, hole.Y, 3), "   ");
    const auto seenFace = Seen(m, face), seenHole = Seen(m, hole), seenMarked = Seen(m, markedFace);
    EXPECT_NE(seenFace, seenHole);
    EXPECT_NE(seenMarked, seenHole);
    EXPECT_NE(seenMarked, seenFace);
    // The digits stand out from their face.
    const auto digit = Seen(m, TPoint{static_cast<int16_t>(tile.X + 1), tile.Y});
    EXPECT_NE(std::get<0>(digit), std::get<1>(digit));
  }
}

TEST(ColourSequences, MonochromeMenuShowsTheSelectedItemReversedAndHotLettersBold) {
  GameScenario s;
  s.Driver.Mono = true;
  s.StartGame();
  s.Key(kbAltS);
  const TScreenModel m = Rendered(s.Driver.Screen(), TColourMode::Mono);
  EXPECT_EQ(m.ColourParams, 0);
  // The menu bar's "Spel" is selected; "Extra" is not and has its hot letter in bold.
  ASSERT_EQ(m.Text(2, 0, 4), "Spel");
  ASSERT_EQ(m.Text(8, 0, 5), "Extra");
  EXPECT_TRUE(m.StyleAt(3, 0) & TScreenModel::kReverse);
  EXPECT_FALSE(m.StyleAt(9, 0) & TScreenModel::kReverse);
  EXPECT_TRUE(m.StyleAt(8, 0) & TScreenModel::kBold);
  EXPECT_FALSE(m.StyleAt(9, 0) & TScreenModel::kBold);
}

}  // namespace
