// A minimal model of the terminal the program draws on, for tests of the frame differ and for
// the benchmark: enough of a VT parser to follow what the terminal driver writes (cursor
// positioning, clearing, SGR colours, private modes, UTF-8 text) and to tell where each
// synchronized-output frame ends. Each cell keeps its character, its colour as a PC
// attribute (background in the high nibble) and its SGR attributes (bold, dim, underline,
// reverse video). Auto-wrap is assumed off, as the driver sets it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TScreenModel {
 public:
  // The SGR attributes of a cell (StyleAt), as bits.
  static constexpr uint8_t kBold = 1, kDim = 2, kUnderline = 4, kReverse = 8;

  // Every cell holds `fill` in colour `attr`; the cursor is at the top left.
  TScreenModel(int width, int height, char32_t fill = U' ', uint8_t attr = 0x07);

  // Parses program output; calls OnFrameEnd at each ESC[?2026l, with the screen as it stands
  // at that point of the stream.
  void Feed(const char* data, size_t size);
  void Feed(const std::string& data) { Feed(data.data(), data.size()); }

  // `count` cells of row y from column x as UTF-8 text (cut at the edge).
  std::string Text(int x, int y, int count) const;
  std::string Row(int y) const { return Text(0, y, Width); }
  char32_t At(int x, int y) const;
  uint8_t AttrAt(int x, int y) const;
  uint8_t StyleAt(int x, int y) const;
  bool Contains(const std::string& text) const;
  // Puts the cursor and the current colour somewhere, as a terminal may have them before the
  // program writes.
  void Place(int x, int y, uint8_t attr);

  const int Width;
  const int Height;
  long FrameEnds = 0;     // ESC[?2026l seen so far
  long FullClears = 0;    // ESC[2J seen so far
  long ColourParams = 0;  // SGR colour parameters (30-37, 40-47, 90-97, 100-107) seen so far
  std::function<void()> OnFrameEnd;
  // What goes beyond what a frame needs, in order: sequences other than cursor positioning,
  // the full clear, line clears, SGR colours and the synchronized-output marks (private
  // modes, OSC, other escapes, unknown SGR values), control characters, and cursor positions
  // off the screen. The frame differ writes none of these; the whole program writes mode
  // changes too.
  std::vector<std::string> Unmodelled;

 private:
  enum class TState { Ground, Escape, EscapeIntermediate, Csi, Osc, OscEscape };
  void Put(char32_t ch);
  void CsiDispatch(char final);
  void Clear();

  std::vector<char32_t> Cells;
  std::vector<uint8_t> Attrs;
  std::vector<uint8_t> Styles;
  int CursorX = 0;
  int CursorY = 0;
  uint8_t Attr = 0x07;
  uint8_t Style = 0;
  TState State = TState::Ground;
  std::string Params;
  // UTF-8 decoding of text.
  char32_t Pending = 0;
  int PendingLeft = 0;
};

// What a board of n x n tiles shows on a screen of the game: the value of each cell (0 for
// the hole), read from the digits inside each tile's rectangle. The rectangles are the
// board's own layout for a game window that fills the desktop (the screen less its top and
// bottom lines).
struct TBoardView {
  struct TCell {
    int Left, Top, Width, Height;  // the tile's rectangle on the screen
  };

  TBoardView(int screenWidth, int screenHeight, int n);
  // Reads the values; false when the screen does not show a complete board of this size
  // (each value 0 to n*n-1 exactly once).
  bool Read(const TScreenModel& screen);
  int Value(int row, int col) const { return Values[(row - 1) * N + (col - 1)]; }
  const TCell& Rect(int row, int col) const { return Cells[(row - 1) * N + (col - 1)]; }
  // The screen cell in the middle of the tile's title line, where a click presses the tile.
  void ClickPoint(int row, int col, int* x, int* y) const;

  int N;
  int HoleRow = 0;
  int HoleCol = 0;
  std::vector<int> Values;
  std::vector<TCell> Cells;
};

// The time text in the info area at the right end of the status line ("00:07" or " 1:02:03"),
// or an empty text when none is shown.
std::string StatusTime(const TScreenModel& screen);
