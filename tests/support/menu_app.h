// A small application with the game's real menu tree, status keys, title bar and info status
// line, for tests of the menu bar and the status line: it records the commands that reach its
// focused view and counts its idle calls.
#pragma once

#include <cstdint>
#include <vector>

#include "app/info_status_line.h"
#include "app/menus.h"
#include "app/title_menu_bar.h"
#include "game/commands.h"
#include "ui/desktop.h"
#include "ui/menu.h"
#include "ui/palettes.h"
#include "ui/program.h"
#include "ui/status_line.h"

namespace menu_app {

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
  return NewPuzzleMenus();
}

// The game's status line, with its info text empty.
inline TStatusLine* GameStatusLine(const TRect& bounds) {
  return new TInfoStatusLine(bounds, NewPuzzleStatusDefs());
}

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
    MenuBar = new TTitleMenuBar(r, Menus());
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
