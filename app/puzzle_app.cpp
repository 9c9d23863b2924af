#include "app/puzzle_app.h"

#include "app/info_status_line.h"
#include "app/menus.h"
#include "app/title_menu_bar.h"
#include "ui/desktop.h"

TPuzzleApp::TPuzzleApp() {
  InitApplication();
  GameWindow = new TGameWindow(Desktop->GetExtent());
  // A refused window has been freed already; never keep a pointer to it.
  if (!InsertWindow(GameWindow)) {
    GameWindow = nullptr;
    return;
  }
  GameWindow->ShowInfoText = [](std::string_view text) {
    if (auto* line = dynamic_cast<TInfoStatusLine*>(StatusLine)) line->SetInfoText(text);
  };
  GameWindow->UpdateStatus();
}

TPuzzleApp::~TPuzzleApp() {
  delete GameWindow;
  GameWindow = nullptr;
}

void TPuzzleApp::HandleEvent(TEvent& event) {
  TApplication::HandleEvent(event);
  if (event.What != evCommand) return;
  switch (event.Command) {
    case cmExplain:
      Explain();
      ClearEvent(event);
      break;
    case cmAbout:
      About();
      ClearEvent(event);
      break;
  }
}

void TPuzzleApp::Idle() {
  if (GameWindow && GameWindow->Clock->IsRunning() && GameWindow->Clock->Update())
    GameWindow->UpdateStatus();
}

void TPuzzleApp::InitMenuBar() {
  TRect r = GetExtent();
  r.B.Y = r.A.Y + 1;
  MenuBar = new TTitleMenuBar(r, NewPuzzleMenus());
}

void TPuzzleApp::InitStatusLine() {
  TRect r = GetExtent();
  r.A.Y = r.B.Y - 1;
  StatusLine = new TInfoStatusLine(r, NewPuzzleStatusDefs());
}
