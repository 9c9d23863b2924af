// TProgram and TApplication: the root view that owns the screen, the desktop, the menu bar
// and the status line, and runs the event loop.
#pragma once

#include <deque>

#include "ui/group.h"

class TDeskTop;
class TDialog;
class TMenuBar;
class TStatusLine;
class TWindow;

class TProgram : public TGroup {
 public:
  // Takes the screen size from the installed driver.
  TProgram();
  // Frees the desktop, the menu bar and the status line, in this order.
  ~TProgram() override;

  // Builds the desktop, then calls InitStatusLine and InitMenuBar, and inserts all three.
  // The most derived constructor calls it first, so that its overrides are the ones called.
  void InitApplication();

  virtual void InitDesktop();
  virtual void InitMenuBar();
  virtual void InitStatusLine();
  // Called whenever the event loop finds no event waiting, also inside modal views.
  virtual void Idle();
  // The longest the event loop may wait for input before it calls Idle again, in
  // milliseconds; negative for no limit beyond the next wall-clock second.
  virtual int IdleWaitLimit();

  // Runs the event loop until cmQuit.
  void Run();
  void GetEvent(TEvent& event) override;
  void PutEvent(const TEvent& event) override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;

  // Returns p when it is usable, otherwise frees it and returns nullptr.
  TView* ValidView(TView* p);
  // Inserts a valid window into the desktop; returns it, or nullptr when it was refused.
  TWindow* InsertWindow(TWindow* p);
  // Loads `data` into the dialog (when given), runs it modally on the desktop, reads the
  // data back unless the answer is cmCancel, frees the dialog and returns the answer.
  uint16_t ExecuteDialog(TDialog* p, void* data);

  // Draws every view again and repaints the whole terminal.
  void Redraw();
  // Sends what was drawn to the terminal.
  void Flush();

 private:
  // Follows a new screen size, or repaints after the terminal lost its contents.
  void ScreenChanged();
  // Milliseconds to wait for input: until just after the next wall-clock second.
  int WaitTimeout();

  std::deque<TEvent> Pending;
};

class TApplication : public TProgram {
 public:
  TApplication() = default;
};

extern TProgram* Application;
extern TDeskTop* Desktop;
extern TMenuBar* MenuBar;
extern TStatusLine* StatusLine;
