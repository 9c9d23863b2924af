/*
 * Draws a push button with a shadow and turns a mouse press, a hot key, the space bar or the
 * default broadcast into the button's command. Each of these paths ends in Press, which posts the
 * command as a new event, and a disabled button takes none of them. Which button answers cmDefault
 * is settled by broadcasts between the buttons of one owner: focus moves the role, AmDefault holds
 * it and Draw shows it in the colours.
 */
#include "ui/button.h"

#include <cctype>
#include <string_view>

#include "ui/group.h"
#include "ui/palettes.h"
#include "ui/text.h"

TButton::TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags)
    : TView(bounds),
      Title(aTitle),
      Command(aCommand),
      Flags(aFlags),
      AmDefault((aFlags & bfDefault) != 0) {
  // Pre- and post-processing let the button see keys while another view has the focus, which its
  // hot key depends on.
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
}

TPalette TButton::GetPalette() const {
  return CButton;
}

void TButton::Draw() {
  DrawState(false);
}

void TButton::DrawState(bool down) {
  int w = Size.X, h = Size.Y;
  if (w <= 0 || h <= 0) return;
  uint16_t colors;
  if (State & sfDisabled)
    colors = GetColor(0x0404);
  else if ((State & sfActive) && (State & sfSelected))
    colors = GetColor(0x0703);
  else if ((State & sfActive) && AmDefault)
    colors = GetColor(0x0602);
  else
    colors = GetColor(0x0501);
  uint8_t face = static_cast<uint8_t>(colors & 0xFF);
  uint8_t shadow = MapColor(8);
  int faceWidth = w - 1;
  int titleRow = h / 2 - 1;
  if (titleRow < 0) titleRow = 0;
  TDrawBuffer b;
  // A title wider than the face loses its leading blanks first, so that a number
  // right-aligned in it keeps its digits.
  std::string_view title = Title;
  // With a face of one column, " 7" measures 2, so the blank goes and "7" stays.
  while (CStrLen(title) > faceWidth && !title.empty() && title.front() == ' ')
    title.remove_prefix(1);
  for (int y = 0; y < (h > 1 ? h - 1 : 1); ++y) {
    b.MoveChar(0, U' ', face, w);
    int shift = 0;
    // A pressed button moves one column right: column 0 takes the shadow colour and the face
    // covers the shadow column.
    if (down) {
      b.MoveChar(0, U' ', shadow, 1);
      shift = 1;
    } else if (faceWidth >= 0) {
      // A button of one row has no shadow row; its shadow column stays, as a gap.
      b.MoveChar(faceWidth, h == 1 ? U' ' : y == 0 ? U'▄' : U'█', shadow, 1);
    }
    if (y == titleRow) {
      int len = CStrLen(title);
      // In a button 10 wide the face is 9, so a title of 3 starts at column (9 - 3) / 2 = 3.
      int x = (faceWidth - len) / 2;
      if (x < 0) x = 0;
      TDrawBuffer t;
      t.MoveChar(0, U' ', face, kMaxViewWidth);
      int n = t.MoveCStr(0, title, colors);
      // Copy the title into the face only, never over the shadow column.
      for (int i = 0; i < n && x + shift + i < faceWidth + shift && x + shift + i < w; ++i)
        b.Data[x + shift + i] = t.Data[i];
    }
    WriteLine(0, y, w, 1, b);
  }
  if (h > 1) {
    b.MoveChar(0, U' ', shadow, w);
    if (!down) b.MoveChar(1, U'▀', shadow, w - 1);
    WriteLine(0, h - 1, w, 1, b);
  }
}

void TButton::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      if (State & sfDisabled) break;
      // The face, without the shadow column and row, is what can be pressed.
      TRect face(0, 0, Size.X - 1, Size.Y > 1 ? Size.Y - 1 : Size.Y);
      bool pressed = TrackPress(
          event, [&](TPoint local) { return face.Contains(local); },
          [this](bool down) { DrawState(down); });
      ClearEvent(event);
      if (pressed) Press();
      break;
    }
    case evKeyDown: {
      char c = HotKey(Title);
      // Alt with the letter works in any phase; the bare letter waits for post-processing, so that
      // the focused view can use it first.
      bool hot = c && (event.KeyCode == GetAltCode(c) ||
                       (Owner && Owner->Phase == phPostProcess && event.ScanCode() == 0 &&
                        std::toupper(event.CharCode()) == static_cast<unsigned char>(c)));
      bool space = (State & sfFocused) && event.KeyCode == kbSpace;
      if ((hot || space) && !(State & sfDisabled)) {
        ClearEvent(event);
        Press();
      }
      break;
    }
    case evBroadcast:
      switch (event.Command) {
        case cmDefault:
          if (AmDefault && !(State & sfDisabled)) {
            ClearEvent(event);
            Press();
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          // Only buttons built with bfDefault give up the role and take it back. The event is not
          // cleared, so it can reach the others.
          if (Flags & bfDefault) {
            AmDefault = event.Command == cmReleaseDefault;
            DrawView();
          }
          break;
      }
      break;
  }
}

void TButton::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfActive)) DrawView();
  if (aState & sfFocused) MakeDefault(enable);
}

void TButton::MakeDefault(bool enable) {
  // A bfDefault button changes its role only through the broadcasts; others borrow it while
  // focused.
  if (Flags & bfDefault) return;
  Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = enable;
  DrawView();
}

void TButton::Press() {
  PutEvent(TEvent::Cmd(Command, this));
}
