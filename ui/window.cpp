#include "ui/window.h"

#include <algorithm>

#include "ui/frame.h"
#include "ui/palettes.h"
#include "ui/text.h"

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber)
    : TGroup(bounds), Title(FirstCodePoints(aTitle, kMaxTitleLength)), Number(aNumber) {
  State |= sfShadow;
  Options |= ofSelectable;
  Frame = new TFrame(GetExtent());
  Insert(Frame);
}

TPalette TWindow::GetPalette() const {
  switch (Palette) {
    case wpCyanWindow:
      return CCyanWindow;
    case wpGrayWindow:
      return CGrayWindow;
    default:
      return CBlueWindow;
  }
}

void TWindow::SetState(uint16_t aState, bool enable) {
  TGroup::SetState(aState, enable);
  if (aState & sfSelected) TGroup::SetState(sfActive, enable);
}

void TWindow::Close() {
  if (State & sfModal) {
    PutEvent(TEvent::Cmd(cmCancel));
  } else if (Valid(cmClose)) {
    delete this;
  }
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Command) {
      case cmClose:
        if ((Flags & wfClose) && (event.InfoPtr == nullptr || event.InfoPtr == this)) {
          ClearEvent(event);
          Close();
        }
        break;
      case cmZoom:
      case cmResize:
        // Windows here never change size on request; only the screen size moves them.
        if ((Flags & (wfZoom | wfGrow | wfMove)) &&
            (event.InfoPtr == nullptr || event.InfoPtr == this))
          ClearEvent(event);
        break;
    }
  } else if (event.What == evKeyDown) {
    if (event.KeyCode == kbTab) {
      SelectNext(false);
      ClearEvent(event);
    } else if (event.KeyCode == kbShiftTab) {
      SelectNext(true);
      ClearEvent(event);
    }
  }
}

void TWindow::DragView(TEvent& event) {
  if (!Owner) return;
  TPoint start = event.Mouse.Where;
  TPoint origin = Origin;
  SetState(sfDragging, true);
  TrackMouse(event, [&](TPoint where) {
    TPoint d = where - start;
    // Keep the title line inside the owner and at least one column of the window on it.
    int x = std::clamp(origin.X + d.X, 1 - Size.X, std::max(1 - Size.X, Owner->Size.X - 1));
    int y = std::clamp(origin.Y + d.Y, 0, std::max(0, Owner->Size.Y - 1));
    MoveTo(x, y);
  });
  SetState(sfDragging, false);
}

TDialog::TDialog(const TRect& bounds, std::string_view aTitle)
    : TWindow(bounds, aTitle, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = dpGrayDialog;
}

TPalette TDialog::GetPalette() const {
  switch (Palette) {
    case dpBlueDialog:
      return CBlueDialog;
    case dpCyanDialog:
      return CCyanDialog;
    default:
      return CGrayDialog;
  }
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown) {
    if (event.KeyCode == kbEsc) {
      ClearEvent(event);
      PutEvent(TEvent::Cmd(cmCancel));
    } else if (event.KeyCode == kbEnter) {
      ClearEvent(event);
      PutEvent(TEvent::Cmd(cmDefault, nullptr, evBroadcast));
    }
  } else if (event.What == evCommand) {
    switch (event.Command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (State & sfModal) {
          EndModal(event.Command);
          ClearEvent(event);
        }
        break;
    }
  }
}
