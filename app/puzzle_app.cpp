#include "app/puzzle_app.h"

#include "app/info_status_line.h"
#include "app/title_menu_bar.h"
#include "game/commands.h"
#include "ui/desktop.h"

TPuzzleApp::TPuzzleApp() {
  InitApplication();
  GameWindow = new TGameWindow(Desktop->GetExtent());
  // A refused window has been freed already; never keep a pointer to it.
  if (!InsertWindow(GameWindow)) GameWindow = nullptr;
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
  MenuBar = new TTitleMenuBar(
      r,
      NewMenu(NewSubMenu(
          "~S~pel", 0,
          NewMenu(NewItem("~N~ieuw spel", "", 0, cmNewGame, 0,
                          NewItem("~B~eginstand", "", 0, cmRestart, 0,
                                  NewItem("~P~auze", "Alt+P", kbAltP, cmPause, 0,
                                          NewLine(NewItem("~I~nstelling...", "", 0, cmSettings, 0,
                                                          NewLine(NewItem("~A~fsluiten", "Alt+X",
                                                                          kbAltX, cmQuit, 0)))))))),
          NewSubMenu("~H~elp", 0,
                     NewMenu(NewItem("~U~itleg", "F1", kbF1, cmExplain, 0,
                                     NewItem("~I~nformatie", "", 0, cmAbout, 0)))))));
}

void TPuzzleApp::InitStatusLine() {
  TRect r = GetExtent();
  r.A.Y = r.B.Y - 1;
  StatusLine = new TInfoStatusLine(
      r, NewStatusDef(
             0, 0xFFFF,
             NewStatusKey("~F1~ Uitleg", kbF1, cmExplain,
                          NewStatusKey("~F10~ Menu", kbF10, cmMenu,
                                       NewStatusKey("~Alt+P~ Pauze", kbAltP, cmPause,
                                                    NewStatusKey("~Alt+X~ Afsluiten", kbAltX,
                                                                 cmQuit, StdStatusKeys()))))));
}
