// A small application with the game's menu tree and status keys, for tests of the menu bar
// and the status line: it records the commands that reach its focused view and counts its
// idle calls.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/desktop.h"
#include "ui/menu.h"
#include "ui/palettes.h"
#include "ui/program.h"
#include "ui/status_line.h"

namespace menu_app {

constexpr uint16_t cmNewGame = 101;
constexpr uint16_t cmRestart = 102;
constexpr uint16_t cmPause = 103;
constexpr uint16_t cmSettings = 104;
constexpr uint16_t cmExplain = 111;
constexpr uint16_t cmAbout = 112;

// Attributes of the menu and status line colours in the application palette.
inline const uint8_t kNormal = CAppColor[1];
inline const uint8_t kDisabled = CAppColor[2];
inline const uint8_t kShortcut = CAppColor[3];
inline const uint8_t kSelected = CAppColor[4];
inline const uint8_t kSelDisabled = CAppColor[5];
inline const uint8_t kSelShortcut = CAppColor[6];
inline const uint8_t kDesktop = CAppColor[0];

// What the application saw; a test keeps it beyond the program's end.
struct Log {
  // Every command that went through the application's routing to the focused view (cmMenu
  // does not: the menu bar takes it on the way).
  std::vector<uint16_t> Commands;
  int IdleCalls = 0;

  int Count(uint16_t command) const {
    int n = 0;
    for (uint16_t c : Commands) n += c == command;
    return n;
  }
};

// The focused view of the desktop, with no area of its own: it records the commands that
// reach it, whether they arrived as commands or were made from keys on the way.
class TCommandSink : public TView {
 public:
  explicit TCommandSink(Log* log) : TView(TRect(0, 0, 0, 0)), L(log) { Options |= ofSelectable; }
  void HandleEvent(TEvent& event) override {
    if (event.What == evCommand) L->Commands.push_back(event.Command);
  }

 private:
  Log* L;
};

inline TMenu* GameMenus() {
  return NewMenu(NewSubMenu(
      "~S~pel", 0,
      NewMenu(NewItem("~N~ieuw spel", "", 0, cmNewGame, 0,
                      NewItem("~B~eginstand", "", 0, cmRestart, 0,
                              NewItem("~P~auze", "Alt+P", kbAltP, cmPause, 0,
                                      NewLine(NewItem("~I~nstelling...", "", 0, cmSettings, 0,
                                                      NewLine(NewItem("~A~fsluiten", "Alt+X",
                                                                      kbAltX, cmQuit, 0)))))))),
      NewSubMenu("~H~elp", 0,
                 NewMenu(NewItem("~U~itleg", "F1", kbF1, cmExplain, 0,
                                 NewItem("~I~nformatie", "", 0, cmAbout, 0))))));
}

inline TStatusDef* GameStatusDefs() {
  return NewStatusDef(
      0, 0xFFFF,
      NewStatusKey("~F1~ Uitleg", kbF1, cmExplain,
                   NewStatusKey("~F10~ Menu", kbF10, cmMenu,
                                NewStatusKey("~Alt+P~ Pauze", kbAltP, cmPause,
                                             NewStatusKey("~Alt+X~ Afsluiten", kbAltX, cmQuit,
                                                          StdStatusKeys())))));
}

inline TStatusLine* GameStatusLine(const TRect& bounds) {
  return new TStatusLine(bounds, GameStatusDefs());
}

// A bar that writes a title over what TMenuBar drew, as the game's bar does.
class TTitledBar : public TMenuBar {
 public:
  using TMenuBar::TMenuBar;
  void Draw() override {
    TMenuBar::Draw();
    WriteStr((Size.X - 16) / 2, 0, "Getallenordenaar", 1);
  }
};

class MenuApp : public TApplication {
 public:
  using LineMaker = TStatusLine* (*)(const TRect&);

  // `makeLine` builds the status line on the given bounds; nullptr leaves the program without.
  explicit MenuApp(Log* log, LineMaker makeLine = GameStatusLine, TMenu* (*menus)() = GameMenus)
      : L(log), MakeLine(makeLine), Menus(menus) {
    InitApplication();
    Desktop->Insert(new TCommandSink(log));
  }

  void InitMenuBar() override {
    TRect r = GetExtent();
    r.B.Y = r.A.Y + 1;
    MenuBar = new TTitledBar(r, Menus());
  }
  void InitStatusLine() override {
    if (!MakeLine) return;
    TRect r = GetExtent();
    r.A.Y = r.B.Y - 1;
    StatusLine = MakeLine(r);
  }
  void Idle() override { ++L->IdleCalls; }

 private:
  Log* L;
  LineMaker MakeLine;
  TMenu* (*Menus)();
};

}  // namespace menu_app
