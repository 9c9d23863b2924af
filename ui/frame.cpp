/*
 * Paints a window's border, title and close icon, and the joined lines around its ofFramed
 * subviews, then turns presses on the top line into closing or dragging. Draw builds a mask of
 * line directions from the owner's subviews and composes the rows from it. HandleEvent uses the
 * same icon columns that Draw paints. Title, icon and mouse actions need a TWindow as owner; in
 * another group just the borders are drawn.
 */
#include "ui/frame.h"

#include <algorithm>
#include <vector>

#include "ui/group.h"
#include "ui/palettes.h"
#include "ui/text.h"
#include "ui/window.h"

namespace {

// Line directions that meet in a cell, for joining borders.
enum : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// Picks the line character for a set of directions: up, down and right (1 + 2 + 8 = 11) give '├'.
// A single direction is drawn as a full straight line.
char32_t SingleLine(uint8_t m) {
  switch (m) {
    case kLeft | kRight:
      return U'─';
    case kLeft:
      return U'─';
    case kRight:
      return U'─';
    case kUp | kDown:
      return U'│';
    case kUp:
      return U'│';
    case kDown:
      return U'│';
    case kDown | kRight:
      return U'┌';
    case kDown | kLeft:
      return U'┐';
    case kUp | kRight:
      return U'└';
    case kUp | kLeft:
      return U'┘';
    case kUp | kDown | kRight:
      return U'├';
    case kUp | kDown | kLeft:
      return U'┤';
    case kLeft | kRight | kDown:
      return U'┬';
    case kLeft | kRight | kUp:
      return U'┴';
    case kUp | kDown | kLeft | kRight:
      return U'┼';
  }
  return U' ';
}

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TPalette TFrame::GetPalette() const {
  return CFrame;
}

void TFrame::SetState(uint16_t aState, bool enable) {
  uint16_t old = State;
  TView::SetState(aState, enable);
  // Comparing with the old state avoids a repaint when the flags were already set that way.
  if ((aState & (sfActive | sfDragging)) && old != State) DrawView();
}

void TFrame::Draw() {
  int w = Size.X, h = Size.Y;
  if (w <= 0 || h <= 0) return;
  // While being dragged, even an active window gets the single-line border and the inactive
  // colours.
  bool active = (State & sfActive) && !(State & sfDragging);
  uint8_t frameAttr = MapColor(active ? 3 : 1);
  uint8_t titleAttr = MapColor(active ? 4 : 2);
  uint8_t iconAttr = MapColor(5);
  auto* window = dynamic_cast<TWindow*>(Owner);

  // Single-line borders of ofFramed subviews: each cell collects the directions of the
  // lines that pass through it, so that crossing and touching borders join.
  std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
  auto mark = [&](int x, int y, uint8_t m) {
    // Cells on the window's own border are left out, so subview lines cannot overwrite it.
    if (x > 0 && y > 0 && x < w - 1 && y < h - 1) mask[static_cast<size_t>(y) * w + x] |= m;
  };
  if (Owner) {
    for (TView* v : Owner->SubViews()) {
      if (!(v->Options & ofFramed) || !(v->State & sfVisible)) continue;
      // The border lies one cell outside the view: at (3,2) with size 10 x 1 it spans columns 2 to
      // 13 and rows 1 to 3. Corner (2,1) gets kRight here and kDown from the vertical loop, giving
      // '┌'. A neighbour starting at column 14 shares column 13, where the top corners merge into
      // '┬'.
      int x0 = v->Origin.X - 1, y0 = v->Origin.Y - 1;
      int x1 = v->Origin.X + v->Size.X, y1 = v->Origin.Y + v->Size.Y;
      for (int x = x0; x <= x1; ++x) {
        uint8_t m = (x > x0 ? kLeft : 0) | (x < x1 ? kRight : 0);
        mark(x, y0, m);
        mark(x, y1, m);
      }
      for (int y = y0; y <= y1; ++y) {
        uint8_t m = (y > y0 ? kUp : 0) | (y < y1 ? kDown : 0);
        mark(x0, y, m);
        mark(x1, y, m);
      }
    }
  }

  char32_t hz = active ? U'═' : U'─', vt = active ? U'║' : U'│';
  TDrawBuffer b;
  for (int y = 0; y < h; ++y) {
    if (y == 0 || y == h - 1) {
      bool top = y == 0;
      b.MoveChar(0, hz, frameAttr, w);
      b.PutChar(0, active ? (top ? U'╔' : U'╚') : (top ? U'┌' : U'└'));
      b.PutChar(w - 1, active ? (top ? U'╗' : U'╝') : (top ? U'┐' : U'┘'));
    } else {
      b.MoveChar(0, U' ', frameAttr, w);
      b.PutChar(0, vt);
      b.PutChar(w - 1, vt);
      for (int x = 1; x < w - 1; ++x) {
        uint8_t m = mask[static_cast<size_t>(y) * w + x];
        if (m) b.PutChar(x, SingleLine(m));
      }
    }
    if (y == 0 && window) {
      // The title, centred with a blank on either side; cut to leave room for the icons.
      const std::string& title = window->Title;
      // At the full length of w - 10 the title starts at column 5, just after the close icon.
      // Windows narrower than 11 columns show no title.
      int len = std::min(CStrLen(title), w - 10);
      if (len > 0) {
        int x = (w - len) / 2;
        b.MoveChar(x - 1, U' ', titleAttr, len + 2);
        // The title goes through a second buffer so that just its first len cells reach the row.
        TDrawBuffer t;
        t.MoveStr(0, title, titleAttr);
        for (int i = 0; i < len; ++i) b.Data[x + i] = t.Data[i];
      }
      // Drawn after the title, so the icon replaces the title's leading blank where the two meet
      // at column 4.
      if ((window->Flags & wfClose) && active && w >= kCloseIconX + kCloseIconWidth + 1) {
        b.MoveStr(kCloseIconX, "[■]", frameAttr);
        b.PutAttribute(kCloseIconX + 1, iconAttr);
      }
    }
    WriteLine(0, y, w, 1, b);
  }
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  auto* window = dynamic_cast<TWindow*>(Owner);
  if (!window || event.What != evMouseDown) return;
  auto overCloseIcon = [](TPoint local) {
    return local.Y == 0 && local.X >= kCloseIconX && local.X < kCloseIconX + kCloseIconWidth;
  };
  TPoint at = MakeLocal(event.Mouse.Where);
  if (at.Y != 0) return;
  // An inactive window shows no icon, so a press there counts as one on the title line.
  if ((window->Flags & wfClose) && (State & sfActive) && overCloseIcon(at)) {
    bool inside = TrackPress(event, overCloseIcon);
    ClearEvent(event);
    // The command is queued rather than handled here, and is dropped if TrackPress reports false.
    // Either way the press does not start a drag.
    if (inside) PutEvent(TEvent::Cmd(cmClose, window));
    return;
  }
  if (window->Flags & wfMove) {
    window->DragView(event);
    ClearEvent(event);
  }
}
