/*
 * Sets up the root view with its screen buffer and global pointers, builds the desktop, status
 * line and menu bar, and feeds the event loop. GetEvent serves queued events first, then the
 * driver, and lets the status line turn a key or click into a command before the caller sees it.
 * Drawing fills the screen buffer; Flush presents it, which GetEvent does when no input is
 * waiting. InitApplication has to run before windows or dialogs can be shown, since both need
 * Desktop.
 */
#include "ui/program.h"

#include "ui/desktop.h"
#include "ui/menu.h"
#include "ui/palettes.h"
#include "ui/status_line.h"
#include "ui/system.h"
#include "ui/view_internal.h"
#include "ui/window.h"

TProgram* Application = nullptr;
TDeskTop* Desktop = nullptr;
TMenuBar* MenuBar = nullptr;
TStatusLine* StatusLine = nullptr;

namespace {

TPoint DriverSize() {
  TDriver* d = GetDriver();
  return d ? d->GetSize() : TPoint{80, 25};
}

}  // namespace

TProgram::TProgram() : TGroup(TRect(TPoint{}, DriverSize())) {
  Application = this;
  gViews.RootView = this;
  ScreenBuffer().Resize(Size.X, Size.Y);
  State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed | sfActive;
  Options = 0;
  // What an earlier program in this process disabled does not carry over.
  EnableAllCommands();
}

TProgram::~TProgram() {
  delete Desktop;
  Desktop = nullptr;
  delete MenuBar;
  MenuBar = nullptr;
  delete StatusLine;
  StatusLine = nullptr;
  if (Application == this) Application = nullptr;
  if (gViews.RootView == this) gViews.RootView = nullptr;
}

void TProgram::InitApplication() {
  InitDesktop();
  InitStatusLine();
  InitMenuBar();
  if (Desktop) Insert(Desktop);
  if (StatusLine) Insert(StatusLine);
  if (MenuBar) Insert(MenuBar);
}

void TProgram::InitDesktop() {
  // On an 80x25 screen the desktop gets rows 1 to 23, which leaves the top and bottom rows free.
  TRect r = GetExtent();
  r.A.Y += 1;
  r.B.Y -= 1;
  Desktop = new TDeskTop(r);
}

void TProgram::InitMenuBar() {}
void TProgram::InitStatusLine() {}
void TProgram::Idle() {}
int TProgram::IdleWaitLimit() {
  return -1;
}

void TProgram::Run() {
  DrawView();
  Execute();
}

TPalette TProgram::GetPalette() const {
  TDriver* d = GetDriver();
  return d != nullptr && d->Monochrome() ? CAppMonochrome : CAppColor;
}

int TProgram::WaitTimeout() {
  // The play clock counts whole seconds of the monotonic clock: wake 10 ms after the next one
  // begins.
  int64_t ms = GetMonotonicMs() % 1000;
  if (ms < 0) ms += 1000;
  // At 250 ms into a second the wait is 760 ms; an IdleWaitLimit of 100 cuts it to 100, while -1
  // leaves it at 760.
  int wait = static_cast<int>(1000 - ms + 10);
  int limit = IdleWaitLimit();
  return limit >= 0 && limit < wait ? limit : wait;
}

void TProgram::GetEvent(TEvent& event) {
  if (!Pending.empty()) {
    event = Pending.front();
    Pending.pop_front();
  } else {
    TDriver* d = GetDriver();
    // The first read does not wait, so a burst of input is handled without presenting the screen
    // between events. Once the driver has nothing left, the screen is brought up to date before
    // the second read may sleep.
    if (!d || !d->GetEvent(event, 0)) {
      Idle();
      Flush();
      if (!d || !d->GetEvent(event, WaitTimeout())) event.What = evNothing;
    }
    if (event.What == evResize) {
      ScreenChanged();
      event.What = evNothing;
    } else if (event.What == evKeyDown && event.KeyCode == kbCtrlL) {
      Redraw();
      event.What = evNothing;
    }
  }
  // Status keys work from anywhere: the status line turns them into commands first. A press
  // while a view tracks the mouse ends that tracking instead (its release was lost).
  if (StatusLine) {
    TView* line = StatusLine;
    bool pressOnLine =
        event.What == evMouseDown && gViews.MouseTracking == 0 && ViewAt(event.Mouse.Where) == line;
    if (event.What == evKeyDown || pressOnLine) line->HandleEvent(event);
  }
}

void TProgram::PutEvent(const TEvent& event) {
  Pending.push_back(event);
}

void TProgram::HandleEvent(TEvent& event) {
  // The group goes first, so cmQuit ends the loop only if nothing there has cleared it.
  TGroup::HandleEvent(event);
  if (event.What == evCommand && event.Command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

TView* TProgram::ValidView(TView* p) {
  if (!p) return nullptr;
  if (!p->Valid(cmValid)) {
    delete p;
    return nullptr;
  }
  return p;
}

TWindow* TProgram::InsertWindow(TWindow* p) {
  if (!ValidView(p)) return nullptr;
  if (!Desktop) {
    delete p;
    return nullptr;
  }
  Desktop->Insert(p);
  return p;
}

// Takes p over in every case, so the caller must not use it afterwards. Without a desktop the
// dialog never runs and the answer is cmCancel, with data left as it was.
uint16_t TProgram::ExecuteDialog(TDialog* p, void* data) {
  if (!ValidView(p)) return cmCancel;
  uint16_t result = cmCancel;
  if (Desktop) {
    if (data) p->SetData(data);
    result = Desktop->ExecView(p);
    if (result != cmCancel && data) p->GetData(data);
  }
  delete p;
  return result;
}

void TProgram::Redraw() {
  TScreenBuffer& screen = ScreenBuffer();
  screen.Resize(screen.Width, screen.Height);
  Draw();
  if (TDriver* d = GetDriver()) d->Invalidate();
}

void TProgram::Flush() {
  if (TDriver* d = GetDriver()) d->Present(ScreenBuffer());
}

void TProgram::ScreenChanged() {
  TPoint size = DriverSize();
  if (!(size == Size)) {
    ScreenBuffer().Resize(size.X, size.Y);
    ChangeBounds(TRect(TPoint{}, size));
  }
  Redraw();
}
