#include "ui/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/screen_model.h"

namespace {

const std::string kBegin = TTerminalOutput::kSyncBegin;
const std::string kEnd = TTerminalOutput::kSyncEnd;

TScreenBuffer Filled(int w, int h, const char* text, uint8_t attr = 0x07) {
  TScreenBuffer b(w, h);
  for (int i = 0; i < w * h && text[i] != 0; ++i) b.Cells[i] = {char32_t(text[i]), attr};
  return b;
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1)) {
    ++n;
  }
  return n;
}

// Cursor positioning sequences (ESC [ row ; col H) in the output.
size_t CursorMoves(const std::string& out) {
  size_t n = 0;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] != '\x1b' || out[i + 1] != '[') continue;
    size_t j = i + 2;
    while (j < out.size() && ((out[j] >= '0' && out[j] <= '9') || out[j] == ';')) ++j;
    if (j < out.size() && out[j] == 'H') ++n;
  }
  return n;
}

TEST(TerminalOutput, FirstFrameClearsAndWritesEveryCell) {
  TTerminalOutput out;
  std::string bytes = out.Render(Filled(3, 2, "abcdef"));
  EXPECT_EQ(bytes, kBegin + "\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40mabc\x1b[2;1Hdef" + kEnd);
}

TEST(TerminalOutput, UnchangedFrameWritesNothing) {
  TTerminalOutput out;
  TScreenBuffer b = Filled(4, 3, "hello world!");
  out.Render(b);
  EXPECT_EQ(out.Render(b), "");
  EXPECT_EQ(out.Render(Filled(4, 3, "hello world!")), "");
}

TEST(TerminalOutput, OneChangedCell) {
  TTerminalOutput out;
  TScreenBuffer b = Filled(4, 3, "hello world!");
  out.Render(b);
  b.At(2, 1) = {U'X', 0x1E};
  EXPECT_EQ(out.Render(b), kBegin + "\x1b[2;3H\x1b[93;44mX" + kEnd);
}

TEST(TerminalOutput, CursorMovesOnlyWhereNeeded) {
  struct Case {
    const char* Name;
    std::vector<std::pair<int, int>> Changed;
    size_t Moves;
  };
  const std::vector<Case> cases = {
      {"adjacent cells share one move", {{1, 0}, {2, 0}, {3, 0}}, 1},
      {"a gap needs a second move", {{1, 0}, {3, 0}}, 2},
      {"the next row needs a move", {{4, 0}, {0, 1}}, 2},
      {"last column then next row", {{9, 0}, {0, 1}}, 2},
      {"whole row",
       {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}},
       1},
  };
  for (const Case& c : cases) {
    TTerminalOutput out;
    TScreenBuffer b(10, 3);
    out.Render(b);
    for (auto [x, y] : c.Changed) b.At(x, y).Ch = U'#';
    std::string bytes = out.Render(b);
    EXPECT_EQ(CursorMoves(bytes), c.Moves) << c.Name;
    EXPECT_EQ(Count(bytes, "#"), c.Changed.size()) << c.Name;
  }
}

TEST(TerminalOutput, ColourIsSetOnlyWhenItChanges) {
  TTerminalOutput out;
  TScreenBuffer b(10, 2);
  out.Render(b);
  // Same new colour in two places: one SGR.
  b.At(1, 0) = {U'a', 0x4F};
  b.At(5, 1) = {U'b', 0x4F};
  std::string bytes = out.Render(b);
  EXPECT_EQ(Count(bytes, "m"), 1u) << bytes;
  EXPECT_NE(bytes.find("\x1b[97;41m"), std::string::npos) << bytes;
  // Only the foreground differs from the current colour: only it is set.
  b.At(0, 0) = {U'c', 0x41};
  EXPECT_EQ(out.Render(b), kBegin + "\x1b[1;1H\x1b[34mc" + kEnd);
  // The colour still current after the last frame needs no SGR.
  b.At(9, 1) = {U'd', 0x41};
  EXPECT_EQ(out.Render(b), kBegin + "\x1b[2;10Hd" + kEnd);
}

TEST(TerminalOutput, PcColoursMapToAnsi) {
  // PC colour, ANSI foreground, ANSI background.
  const int table[16][3] = {
      {0, 30, 40},   {1, 34, 44},   {2, 32, 42},   {3, 36, 46},   {4, 31, 41},   {5, 35, 45},
      {6, 33, 43},   {7, 37, 47},   {8, 90, 100},  {9, 94, 104},  {10, 92, 102}, {11, 96, 106},
      {12, 91, 101}, {13, 95, 105}, {14, 93, 103}, {15, 97, 107},
  };
  for (const auto& row : table) {
    TTerminalOutput out;
    // The cell's colours are fg = row, bg = row: one SGR with both.
    std::string bytes = out.Render(Filled(1, 1, "x", static_cast<uint8_t>(row[0] * 0x11)));
    std::string want = "\x1b[" + std::to_string(row[1]) + ";" + std::to_string(row[2]) + "m";
    EXPECT_NE(bytes.find(want), std::string::npos) << "PC colour " << row[0] << ": " << bytes;
  }
}

TEST(TerminalOutput, InvalidateAndResizeRepaintEverything) {
  TTerminalOutput out;
  TScreenBuffer b = Filled(3, 2, "abcdef");
  std::string first = out.Render(b);
  out.Invalidate();
  EXPECT_EQ(out.Render(b), first);
  EXPECT_EQ(out.Render(b), "");
  TScreenBuffer wider = Filled(4, 2, "abcdefgh");
  EXPECT_EQ(out.Render(wider),
            kBegin + "\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40mabcd\x1b[2;1Hefgh" + kEnd);
  // Switching the character mode changes how cells look: everything again.
  out.SetUtf8(false);
  EXPECT_NE(out.Render(wider).find("\x1b[2J"), std::string::npos);
  out.SetUtf8(false);
  EXPECT_EQ(out.Render(wider), "");
}

TEST(TerminalOutput, Utf8Characters) {
  const std::vector<std::pair<char32_t, std::string>> cases = {
      {U'A', "A"},
      {0x00E9, "\xc3\xa9"},
      {0x2550, "\xe2\x95\x90"},
      {0x2591, "\xe2\x96\x91"},
      {0x1F0A1, "\xf0\x9f\x82\xa1"},
      // Not one cell wide, or not a character at all: '?'.
      {0x4E2D, "?"},
      {0x0301, "?"},
      {0x1F600, "?"},
      {0x07, "?"},
      {0x1B, "?"},
      {0x9B, "?"},
      {0xD800, "?"},
      {0x110000, "?"},
      {0, " "},
  };
  for (auto [ch, want] : cases) {
    TTerminalOutput out;
    TScreenBuffer b(1, 1);
    b.At(0, 0).Ch = ch;
    std::string bytes = out.Render(b);
    std::string prefix = kBegin + "\x1b[0m\x1b[2J\x1b[1;1H\x1b[37;40m";
    EXPECT_EQ(bytes, prefix + want + kEnd) << std::hex << uint32_t(ch);
  }
}

TEST(TerminalOutput, AsciiFallback) {
  const std::vector<std::pair<char32_t, char>> cases = {
      {U'A', 'A'},   {U'~', '~'},   {0x2500, '-'}, {0x2501, '-'}, {0x2550, '='}, {0x2502, '|'},
      {0x2551, '|'}, {0x250C, '+'}, {0x2510, '+'}, {0x2514, '+'}, {0x2518, '+'}, {0x2554, '+'},
      {0x2557, '+'}, {0x255A, '+'}, {0x255D, '+'}, {0x251C, '+'}, {0x2524, '+'}, {0x252C, '+'},
      {0x2534, '+'}, {0x253C, '+'}, {0x2560, '+'}, {0x2563, '+'}, {0x2566, '+'}, {0x2569, '+'},
      {0x256C, '+'}, {0x2564, '+'}, {0x2567, '+'}, {0x256D, '+'}, {0x2570, '+'}, {0x254C, '-'},
      {0x254E, '|'}, {0x2574, '-'}, {0x2577, '|'}, {0x2591, ':'}, {0x2592, '#'}, {0x2593, '#'},
      {0x2588, '#'}, {0x2584, '_'}, {0x2580, '"'}, {0x2022, '*'}, {0x25A0, '#'}, {0x00E9, '?'},
      {0x20AC, '?'}, {0x4E2D, '?'},
  };
  for (auto [ch, want] : cases) {
    EXPECT_EQ(TTerminalOutput::AsciiFor(ch), want) << std::hex << uint32_t(ch);
  }
  TTerminalOutput out(false);
  TScreenBuffer b(4, 1);
  b.At(0, 0).Ch = 0x2554;
  b.At(1, 0).Ch = 0x2550;
  b.At(2, 0).Ch = 0x2557;
  b.At(3, 0).Ch = 0x00E9;
  std::string bytes = out.Render(b);
  EXPECT_NE(bytes.find("+=+?"), std::string::npos);
  for (unsigned char c : bytes) EXPECT_LT(c, 0x80);

  // Blocks become blanks in the block's colour: black (30/40) on blue (44) turns black on black.
  TScreenBuffer shadow(1, 1);
  shadow.At(0, 0) = {U'█', 0x10};
  TTerminalOutput ascii(false);
  std::string shadowBytes = ascii.Render(shadow);
  EXPECT_NE(shadowBytes.find("\x1b[30;40m "), std::string::npos) << shadowBytes;
  TTerminalOutput utf8(true);
  EXPECT_NE(utf8.Render(shadow).find("\x1b[30;44m█"), std::string::npos);
}

// The differ's bytes applied to a terminal that shows something else must reproduce the
// frame exactly, cell by cell with its colour.
bool SameScreen(const TScreenModel& term, const TScreenBuffer& b) {
  for (int y = 0; y < b.Height; ++y) {
    for (int x = 0; x < b.Width; ++x) {
      if (term.At(x, y) != b.At(x, y).Ch || term.AttrAt(x, y) != b.At(x, y).Attr) return false;
    }
  }
  return true;
}

TEST(TerminalOutput, RandomFramesReproduceOnATerminal) {
  std::mt19937 rng(424242);
  const char32_t chars[] = {U' ', U'a', U'Z', U'7', 0x2550, 0x2551, 0x2554, 0x2591, 0x00EB, 0x2022};
  const uint8_t attrs[] = {0x07, 0x1F, 0x1E, 0x70, 0x4F, 0x30};
  for (int run = 0; run < 20; ++run) {
    int w = 1 + rng() % 30;
    int h = 1 + rng() % 10;
    TTerminalOutput out;
    TScreenModel term(w, h, U'@', 0xFF);
    // The cursor and colour start somewhere the differ cannot know about.
    term.Place(3 % w, 1 % h, 0x5A);
    TScreenBuffer b(w, h);
    for (int frame = 0; frame < 50; ++frame) {
      int changes = rng() % (frame == 0 ? 1 : 12);
      for (int k = 0; k < changes; ++k) {
        // Runs of changes, so that adjacent cells and row ends come up often.
        int x = rng() % w;
        int y = rng() % h;
        int len = 1 + rng() % 6;
        for (int i = 0; i < len && x + i < w; ++i) {
          b.At(x + i, y) = {chars[rng() % std::size(chars)], attrs[rng() % std::size(attrs)]};
        }
      }
      if (rng() % 10 == 0) out.Invalidate();
      term.Feed(out.Render(b));
      ASSERT_TRUE(term.Unmodelled.empty()) << term.Unmodelled.front();
      ASSERT_TRUE(SameScreen(term, b)) << "run " << run << " frame " << frame;
    }
  }
}

// What a terminal model did not model apart from the CAN that a repaint after a cut frame
// begins with.
std::vector<std::string> UnmodelledButCan(const TScreenModel& term) {
  std::vector<std::string> rest;
  for (const std::string& what : term.Unmodelled) {
    if (what != "control 24") rest.push_back(what);
  }
  return rest;
}

// A frame the terminal took only part of (the writer gave up part way) leaves the screen
// unknown: the next frame, even an unchanged one, repaints it completely, whatever byte the
// cut fell on.
TEST(TerminalOutput, FrameCutShortIsRepairedByTheNext) {
  TScreenBuffer first = Filled(6, 3, "abcdefghijklmnopqr", 0x1E);
  TScreenBuffer second = first;
  second.At(1, 1) = {0x2554, 0x4F};
  second.At(5, 2) = {U'Z', 0x70};
  const size_t length = [&] {
    TTerminalOutput probe;
    probe.Render(first);
    return probe.Render(second).size();
  }();
  for (size_t cut = 0; cut < length; ++cut) {
    for (bool changed : {false, true}) {
      TTerminalOutput out;
      TScreenModel term(6, 3, U'@', 0xFF);
      term.Feed(out.Render(first));
      EXPECT_FALSE(out.Present(second, [&](const std::string& bytes) {
        term.Feed(bytes.substr(0, cut));
        return false;
      }));
      TScreenBuffer next = second;
      if (changed) next.At(0, 0) = {U'q', 0x07};
      std::string repair;
      EXPECT_TRUE(out.Present(next, [&](const std::string& bytes) {
        repair = bytes;
        return true;
      }));
      EXPECT_EQ(repair.substr(0, 1), "\x18") << "cut at " << cut;
      EXPECT_NE(repair.find("\x1b[2J"), std::string::npos) << "cut at " << cut;
      term.Feed(repair);
      // The repair itself holds nothing but the CAN and what a frame needs.
      TScreenModel clean(6, 3);
      clean.Feed(repair);
      EXPECT_TRUE(UnmodelledButCan(clean).empty()) << "cut at " << cut;
      EXPECT_TRUE(SameScreen(term, next)) << "cut at " << cut;
      // Once repaired, the differ is back to writing only changes, without a CAN.
      next.At(2, 2) = {U'w', 0x07};
      std::string after = out.Render(next);
      EXPECT_EQ(after.find('\x18'), std::string::npos);
      EXPECT_EQ(after.find("\x1b[2J"), std::string::npos);
      term.Feed(after);
      EXPECT_TRUE(SameScreen(term, next)) << "cut at " << cut;
    }
  }
}

// A frame written completely leaves the differ as Render does.
TEST(TerminalOutput, PresentWrittenCompletelyKeepsDiffing) {
  TTerminalOutput out;
  int calls = 0;
  auto ok = [&](const std::string&) {
    ++calls;
    return true;
  };
  TScreenBuffer b = Filled(4, 2, "abcdefgh");
  EXPECT_TRUE(out.Present(b, ok));
  EXPECT_TRUE(out.Present(b, ok));
  EXPECT_EQ(calls, 1);  // nothing changed: nothing to write
  b.At(0, 0).Ch = U'x';
  EXPECT_EQ(out.Render(b), kBegin + "\x1b[1;1Hx" + kEnd);
}

}  // namespace
