/*
 * Follows a byte stream as a terminal would and reads game facts off the resulting screen. Feed
 * runs a state machine over the bytes: text goes through Put into three parallel arrays of
 * characters, colours and styles, indexed y * Width + x, while a finished control sequence goes to
 * CsiDispatch, which moves the cursor, erases, or changes the colour and style that later writes
 * use. Parser state lives in the object, so a sequence or a UTF-8 character may be split between
 * two Feed calls. The board and status line helpers work only through the screen's read accessors,
 * after the output has been fed.
 */
#include "support/screen_model.h"

#include <algorithm>
#include <cstdlib>

#include "game/board.h"
#include "ui/text.h"

TScreenModel::TScreenModel(int width, int height, char32_t fill, uint8_t attr)
    : Width(width),
      Height(height),
      Cells(static_cast<size_t>(width) * height, fill),
      Attrs(static_cast<size_t>(width) * height, attr),
      Styles(static_cast<size_t>(width) * height, 0) {}

// Takes the position as given, without clamping, and leaves the style alone; Put checks the range
// before it writes.
void TScreenModel::Place(int x, int y, uint8_t attr) {
  CursorX = x;
  CursorY = y;
  Attr = attr;
}

// Blanks take the current colour and style, not the defaults, so the last SGR before a clear
// decides how the empty screen looks. The cursor stays where it is.
void TScreenModel::Clear() {
  std::fill(Cells.begin(), Cells.end(), U' ');
  std::fill(Attrs.begin(), Attrs.end(), Attr);
  std::fill(Styles.begin(), Styles.end(), Style);
}

void TScreenModel::Put(char32_t ch) {
  if (CursorX >= 0 && CursorX < Width && CursorY >= 0 && CursorY < Height) {
    Cells[static_cast<size_t>(CursorY) * Width + CursorX] = ch;
    Attrs[static_cast<size_t>(CursorY) * Width + CursorX] = Attr;
    // All three arrays must be written together, or a cell would keep the colour or style of what
    // it showed before.
    Styles[static_cast<size_t>(CursorY) * Width + CursorX] = Style;
  }
  // Without auto-wrap the cursor sticks at the last column.
  if (CursorX < Width - 1) ++CursorX;
}

void TScreenModel::CsiDispatch(char final) {
  bool priv = !Params.empty() && Params[0] == '?';
  std::vector<int> args;
  {
    std::string p = priv ? Params.substr(1) : Params;
    size_t start = 0;
    // The loop runs once even for an empty string, so args always has at least one entry: "CSI m"
    // gives {0}, a reset. An empty field also counts as 0, and atoi stops at the semicolon, so
    // "5;10" gives {5, 10}.
    while (start <= p.size()) {
      size_t end = p.find(';', start);
      if (end == std::string::npos) end = p.size();
      args.push_back(end > start ? std::atoi(p.c_str() + start) : 0);
      start = end + 1;
    }
  }
  // A missing or zero parameter takes the fallback, so "CSI H" means row 1, column 1.
  auto arg = [&](size_t i, int fallback) {
    return i < args.size() && args[i] > 0 ? args[i] : fallback;
  };
  const std::string sequence = std::string("CSI ") + Params + final;
  if (priv) {
    if (args.size() == 1 && args[0] == 2026 && (final == 'h' || final == 'l')) {
      if (final == 'l') {
        ++FrameEnds;
        // The callback runs before the bytes after the mark are parsed, so it sees this frame and
        // nothing of the next.
        if (OnFrameEnd) OnFrameEnd();
      }
    } else {
      Unmodelled.push_back(sequence);
    }
    return;
  }
  // PC colour numbers of the ANSI colours 0 to 7.
  static constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  switch (final) {
    case 'H':
    case 'f': {
      // Parameters count from 1 and the row comes first: "CSI 5;10H" puts the cursor at y 4, x 9.
      // arg gives at least 1 here, so only the right and bottom edges can be passed.
      int y = arg(0, 1) - 1, x = arg(1, 1) - 1;
      if (x >= Width || y >= Height) Unmodelled.push_back(sequence + " off the screen");
      CursorY = std::clamp(y, 0, Height - 1);
      CursorX = std::clamp(x, 0, Width - 1);
      break;
    }
    case 'J':
      if (!args.empty() && args[0] == 2) {
        Clear();
        ++FullClears;
      } else {
        Unmodelled.push_back(sequence);
      }
      break;
    case 'K': {
      // Mode 0 erases from the cursor to the end of the line, 1 from the start up to and including
      // the cursor, and other values the whole line. The cursor does not move.
      int from = (!args.empty() && args[0] == 0) ? CursorX : 0;
      int to = (!args.empty() && args[0] == 1) ? CursorX + 1 : Width;
      for (int x = from; x < to; ++x) {
        Cells[static_cast<size_t>(CursorY) * Width + x] = U' ';
        Attrs[static_cast<size_t>(CursorY) * Width + x] = Attr;
        Styles[static_cast<size_t>(CursorY) * Width + x] = Style;
      }
      break;
    }
    case 'm':
      // Parameters apply from left to right on top of what is already set. From the default 0x07,
      // "97;44" first gives 0x0F and then 0x1F. Bold goes into Style only and does not brighten
      // the colour in Attr.
      for (int p : args) {
        if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || (p >= 40 && p <= 47) ||
            (p >= 100 && p <= 107))
          ++ColourParams;
        if (p == 0) {
          Attr = 0x07;
          Style = 0;
        } else if (p == 1)
          Style |= kBold;
        else if (p == 2)
          Style |= kDim;
        else if (p == 4)
          Style |= kUnderline;
        else if (p == 7)
          Style |= kReverse;
        else if (p == 22)
          Style &= static_cast<uint8_t>(~(kBold | kDim));
        else if (p == 24)
          Style &= static_cast<uint8_t>(~kUnderline);
        else if (p == 27)
          Style &= static_cast<uint8_t>(~kReverse);
        else if (p >= 30 && p <= 37)
          Attr = static_cast<uint8_t>((Attr & 0xF0) | kAnsiToPc[p - 30]);
        else if (p >= 90 && p <= 97)
          Attr = static_cast<uint8_t>((Attr & 0xF0) | (8 + kAnsiToPc[p - 90]));
        else if (p >= 40 && p <= 47)
          Attr = static_cast<uint8_t>((Attr & 0x0F) | (kAnsiToPc[p - 40] << 4));
        else if (p >= 100 && p <= 107)
          Attr = static_cast<uint8_t>((Attr & 0x0F) | ((8 + kAnsiToPc[p - 100]) << 4));
        else
          Unmodelled.push_back("SGR " + std::to_string(p));
      }
      break;
    default:
      Unmodelled.push_back(sequence);
      break;
  }
}

void TScreenModel::Feed(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (State) {
      case TState::Ground:
        // Each continuation byte adds six bits, and the character is drawn when the last one
        // arrives: E2 96 88 goes from 0x02 to 0x96 to 0x2588.
        if (PendingLeft > 0 && (c & 0xC0) == 0x80) {
          Pending = (Pending << 6) | (c & 0x3F);
          if (--PendingLeft == 0) Put(Pending);
          continue;
        }
        // Any other byte drops an unfinished character without drawing it and is then handled on
        // its own.
        PendingLeft = 0;
        if (c < 0x20 && c != 0x1B) Unmodelled.push_back("control " + std::to_string(c));
        if (c == 0x1B) {
          State = TState::Escape;
        } else if (c == '\r') {
          CursorX = 0;
        } else if (c == '\n') {
          // Line feed keeps the column, and on the bottom row it does nothing, since the model
          // does not scroll.
          if (CursorY < Height - 1) ++CursorY;
        } else if (c == '\b') {
          if (CursorX > 0) --CursorX;
        } else if (c < 0x20 || c == 0x7F) {
          // other controls draw nothing
        } else if (c < 0x80) {
          Put(c);
        } else if ((c & 0xE0) == 0xC0) {
          Pending = c & 0x1F, PendingLeft = 1;
        } else if ((c & 0xF0) == 0xE0) {
          Pending = c & 0x0F, PendingLeft = 2;
        } else if ((c & 0xF8) == 0xF0) {
          Pending = c & 0x07, PendingLeft = 3;
        }
        break;
      case TState::Escape:
        if (c == '[') {
          State = TState::Csi;
          Params.clear();
        } else if (c == ']') {
          State = TState::Osc;
          Unmodelled.push_back("OSC");
        } else if (c >= 0x20 && c <= 0x2F) {
          State = TState::EscapeIntermediate;
          Unmodelled.push_back(std::string("ESC ") + static_cast<char>(c));
        } else {
          State = TState::Ground;  // ESC 7, ESC 8, ESC =, ...
          Unmodelled.push_back(std::string("ESC ") + static_cast<char>(c));
        }
        break;
      case TState::EscapeIntermediate:
        // Swallows the byte that ends the escape, so the B of "ESC ( B" is not drawn as text.
        if (c < 0x20 || c > 0x2F) State = TState::Ground;
        break;
      case TState::Csi:
        // Bytes from 0x40 to 0x7E end the sequence; until then they collect in Params, including
        // the leading question mark of a private mode.
        if (c >= 0x40 && c <= 0x7E) {
          State = TState::Ground;
          CsiDispatch(static_cast<char>(c));
        } else if (c == 0x18 || c == 0x1A) {
          State = TState::Ground;  // CAN / SUB abort the sequence
        } else {
          Params += static_cast<char>(c);
        }
        break;
      case TState::Osc:
        // The text of an OSC string is skipped up to BEL or ESC backslash. An ESC followed by
        // anything else stays inside the string.
        if (c == 0x07)
          State = TState::Ground;
        else if (c == 0x1B)
          State = TState::OscEscape;
        break;
      case TState::OscEscape:
        State = c == '\\' ? TState::Ground : TState::Osc;
        break;
    }
  }
}

char32_t TScreenModel::At(int x, int y) const {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return U' ';
  return Cells[static_cast<size_t>(y) * Width + x];
}

uint8_t TScreenModel::AttrAt(int x, int y) const {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return 0;
  return Attrs[static_cast<size_t>(y) * Width + x];
}

uint8_t TScreenModel::StyleAt(int x, int y) const {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return 0;
  return Styles[static_cast<size_t>(y) * Width + x];
}

// Only the right edge cuts the text; cells left of column 0 or outside the rows come out as blanks
// through At.
std::string TScreenModel::Text(int x, int y, int count) const {
  std::string out;
  for (int i = 0; i < count && x + i < Width; ++i) {
    AppendUtf8(out, At(x + i, y));
  }
  return out;
}

// Searches row by row, so text that continues on the next row is not found.
bool TScreenModel::Contains(const std::string& text) const {
  for (int y = 0; y < Height; ++y)
    if (Row(y).find(text) != std::string::npos) return true;
  return false;
}

TBoardView::TBoardView(int screenWidth, int screenHeight, int n) : N(n) {
  // The game window fills the desktop, which starts on line 1; it offers the board its extent
  // less 14 columns left and right and one row at the top and bottom, inside its frame.
  const int windowHeight = std::max(0, screenHeight - 2);
  TRect space(0, 0, screenWidth, windowHeight), inside = space;
  space.Grow(-14, -1);
  inside.Grow(-1, -1);
  TBoardLayout layout(space, static_cast<int16_t>(n), inside);
  for (int16_t r = 1; r <= n; ++r) {
    for (int16_t c = 1; c <= n; ++c) {
      TRect t = layout.TileBounds(r, c);
      // Tile bounds are relative to the board and the board's to the window, so both offsets are
      // added, plus 1 for the menu line. Cells are stored row by row, the order Rect and Value
      // index by.
      Cells.push_back(
          {layout.Bounds.A.X + t.A.X, 1 + layout.Bounds.A.Y + t.A.Y, t.Width(), t.Height()});
    }
  }
  Values.assign(static_cast<size_t>(n) * n, 0);
}

// On failure, Values and the hole position may already be partly updated, so they count only after
// true.
bool TBoardView::Read(const TScreenModel& screen) {
  std::vector<bool> seen(static_cast<size_t>(N) * N, false);
  HoleRow = HoleCol = 0;
  for (int r = 1; r <= N; ++r) {
    for (int c = 1; c <= N; ++c) {
      const TCell& t = Rect(r, c);
      int value = 0;
      bool digits = false;
      for (int y = t.Top; y < t.Top + t.Height; ++y)
        for (int x = t.Left; x < t.Left + t.Width; ++x) {
          char32_t ch = screen.At(x, y);
          if (ch >= U'0' && ch <= U'9') {
            // Digits join in reading order across the tile's rectangle, so "1" and "5" give 15. A
            // tile without digits stays 0, the hole.
            value = value * 10 + static_cast<int>(ch - U'0');
            digits = true;
          }
        }
      // The range test must come before seen[value], which it keeps in bounds. A drawn "0" is
      // refused, since only an empty rectangle counts as the hole.
      if (value < 0 || value >= N * N || seen[value] || (digits && value == 0)) return false;
      seen[value] = true;
      Values[(r - 1) * N + (c - 1)] = value;
      if (value == 0) HoleRow = r, HoleCol = c;
    }
  }
  // N * N different values below N * N must include 0, so a board that gets this far has its hole.
  return HoleRow != 0;
}

// Even widths round to the left: a tile 8 wide and 4 high gives its column 3 and row 1, counted
// from 0.
void TBoardView::ClickPoint(int row, int col, int* x, int* y) const {
  const TCell& t = Rect(row, col);
  *x = t.Left + (t.Width - 1) / 2;
  *y = t.Top + t.Height / 2 - 1;
}

std::string StatusTime(const TScreenModel& screen) {
  std::string info = screen.Text(screen.Width - 14, screen.Height - 1, 13);
  size_t colon = info.find(':');
  if (colon == std::string::npos) return "";
  // Cuts out the word around the first colon, so hours stay attached and padding goes: "   1:02:03
  // " gives "1:02:03". Without a space on one side, the text runs to that end of the area.
  size_t start = info.find_last_of(' ', colon);
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = info.find(' ', colon);
  return info.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
