/*
 * Plays a terminal's output into a grid of characters, so that a program's screen can be read back
 * as text. Bytes enter through Feed, a state machine that sends printable characters to Put and
 * finished control sequences to CsiDispatch. Its state lives in the object, so a sequence or a
 * UTF-8 character may be split over two calls. TBoardView then finds the puzzle's numbers on that
 * grid, at places it computes from the screen size alone, and StatusTime picks a time out of the
 * bottom row.
 */
#include "bench/screen_model.h"

#include <algorithm>
#include <cstdlib>

#include "ui/text.h"

TScreenModel::TScreenModel(int width, int height)
    : Width(width), Height(height), Cells(static_cast<size_t>(width) * height, U' ') {}

void TScreenModel::Clear() {
  std::fill(Cells.begin(), Cells.end(), U' ');
}

void TScreenModel::Put(char32_t ch) {
  if (CursorX >= 0 && CursorX < Width && CursorY >= 0 && CursorY < Height)
    Cells[static_cast<size_t>(CursorY) * Width + CursorX] = ch;
  // Without auto-wrap the cursor sticks at the last column.
  if (CursorX < Width - 1) ++CursorX;
}

void TScreenModel::CsiDispatch(char final) {
  bool priv = !Params.empty() && Params[0] == '?';
  std::vector<int> args;
  {
    std::string p = priv ? Params.substr(1) : Params;
    size_t start = 0;
    // The test is <= so that an empty last parameter counts as well: "5;" gives 5 and 0, and no
    // parameters at all give a single 0.
    while (start <= p.size()) {
      size_t end = p.find(';', start);
      if (end == std::string::npos) end = p.size();
      args.push_back(end > start ? std::atoi(p.c_str() + start) : 0);
      start = end + 1;
    }
  }
  // A missing or zero parameter takes the fallback, so a bare ESC [ H goes to the top left corner.
  auto arg = [&](size_t i, int fallback) {
    return i < args.size() && args[i] > 0 ? args[i] : fallback;
  };
  if (priv) {
    if (final == 'l' && !args.empty() && args[0] == 2026) {
      ++FrameEnds;
      // Runs in the middle of Feed: the callback sees the screen as of this byte, without the rest
      // of the chunk.
      if (OnFrameEnd) OnFrameEnd();
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      CursorY = std::clamp(arg(0, 1) - 1, 0, Height - 1);
      CursorX = std::clamp(arg(1, 1) - 1, 0, Width - 1);
      break;
    case 'J':
      if (!args.empty() && args[0] == 2) {
        Clear();
        ++FullClears;
      }
      break;
    case 'K': {
      // With the cursor in column 10 of 80, parameter 0 blanks columns 10 to 79, 1 blanks 0 to 10,
      // and 2 the whole row.
      int from = (!args.empty() && args[0] == 0) ? CursorX : 0;
      int to = (!args.empty() && args[0] == 1) ? CursorX + 1 : Width;
      for (int x = from; x < to; ++x) Cells[static_cast<size_t>(CursorY) * Width + x] = U' ';
      break;
    }
    default:  // SGR and the rest: no effect on the characters
      break;
  }
}

void TScreenModel::Feed(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(data[i]);
    switch (State) {
      case TState::Ground:
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, which is
        // drawn once no bytes are left to come.
        if (PendingLeft > 0 && (c & 0xC0) == 0x80) {
          Pending = (Pending << 6) | (c & 0x3F);
          if (--PendingLeft == 0) Put(Pending);
          continue;
        }
        // Any other byte drops an unfinished character and is then handled for itself.
        PendingLeft = 0;
        if (c == 0x1B) {
          State = TState::Escape;
        } else if (c == '\r') {
          CursorX = 0;
        } else if (c == '\n') {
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
        } else if (c >= 0x20 && c <= 0x2F) {
          // Sequences such as ESC ( B have one more byte to come, which would otherwise be drawn
          // as a letter.
          State = TState::EscapeIntermediate;
        } else {
          State = TState::Ground;  // ESC 7, ESC 8, ESC =, ...
        }
        break;
      case TState::EscapeIntermediate:
        if (c < 0x20 || c > 0x2F) State = TState::Ground;
        break;
      case TState::Csi:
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
        if (c == 0x07)
          State = TState::Ground;
        else if (c == 0x1B)
          State = TState::OscEscape;
        break;
      case TState::OscEscape:
        // ESC ends the string only together with a backslash; otherwise the string goes on.
        State = c == '\\' ? TState::Ground : TState::Osc;
        break;
    }
  }
}

// Outside the grid everything reads as a space, so callers need not clip.
char32_t TScreenModel::At(int x, int y) const {
  if (x < 0 || x >= Width || y < 0 || y >= Height) return U' ';
  return Cells[static_cast<size_t>(y) * Width + x];
}

std::string TScreenModel::Text(int x, int y, int count) const {
  std::string out;
  for (int i = 0; i < count && x + i < Width; ++i) {
    AppendUtf8(out, At(x + i, y));
  }
  return out;
}

bool TScreenModel::Contains(const std::string& text) const {
  for (int y = 0; y < Height; ++y)
    if (Row(y).find(text) != std::string::npos) return true;
  return false;
}

TBoardView::TBoardView(int screenWidth, int screenHeight, int n) : N(n) {
  // The space offered to the board, in screen coordinates: the desktop starts on line 1.
  int ax = 14, ay = 1 + 1, bx = screenWidth - 14, by = 1 + (screenHeight - 2) - 1;
  int dx = bx - ax, dy = by - ay;
  int cx = ax + dx / 2, cy = ay + dy / 2;
  // Half a tile's size, rounded down, so tiles have even sizes and the remainder stays outside the
  // board. On 80x24 with n = 4, dx = 52 and dy = 20 give hw = 6 and hh = 2: tiles of 12 by 4, the
  // first at column 17, row 5.
  int hw = dx / (2 * n), hh = dy / (2 * n);
  int x0 = cx - hw * n, y0 = cy - hh * n;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      Cells.push_back({x0 + 1 + 2 * hw * (c - 1), y0 + 1 + 2 * hh * (r - 1), 2 * hw, 2 * hh});
  Values.assign(static_cast<size_t>(n) * n, 0);
}

// Succeeds only when the cells hold every value from 0 to N * N - 1 once. After a failure Values
// may be partly overwritten.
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
            value = value * 10 + static_cast<int>(ch - U'0');
            digits = true;
          }
        }
      // A cell without digits is the hole, value 0, so a second blank cell fails as a duplicate; a
      // printed 0 is refused. The range tests come first because value indexes seen.
      if (value < 0 || value >= N * N || seen[value] || (digits && value == 0)) return false;
      seen[value] = true;
      Values[(r - 1) * N + (c - 1)] = value;
      if (value == 0) HoleRow = r, HoleCol = c;
    }
  }
  return HoleRow != 0;
}

void TBoardView::ClickPoint(int row, int col, int* x, int* y) const {
  const TCell& t = Rect(row, col);
  *x = t.Left + (t.Width - 1) / 2;
  *y = t.Top + t.Height / 2 - 1;
}

std::string StatusTime(const TScreenModel& screen) {
  std::string info = screen.Text(screen.Width - 14, screen.Height - 1, 13);
  size_t colon = info.find(':');
  if (colon == std::string::npos) return "";
  // Takes the whole word around the first colon: "  37  1:25   " gives "1:25".
  size_t start = info.find_last_of(' ', colon);
  start = start == std::string::npos ? 0 : start + 1;
  size_t end = info.find(' ', colon);
  return info.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
