/*
 * Builds the menu tree and the status keys as chains of nested calls, in which the last argument
 * of each item is the item that follows it. An entry's place on screen is thus its depth in the
 * nesting, and a new one is added by wrapping the rest of the chain. Choosing an entry yields only
 * a command number, which is acted on elsewhere.
 */
#include "app/menus.h"

#include "game/commands.h"

TMenu* NewPuzzleMenus() {
  // A shortcut stands here twice, as the text shown and as the key code, so change both together;
  // "" with 0 means none.
  TMenuItem* spel = NewItem(
      "~N~ieuw spel", "", 0, cmNewGame, 0,
      NewItem(
          "~B~eginstand", "", 0, cmRestart, 0,
          NewItem("~P~auze", "Alt+P", kbAltP, cmPause, 0,
                  NewLine(NewItem("~I~nstelling...", "", 0, cmSettings, 0,
                                  NewLine(NewItem("~A~fsluiten", "Alt+X", kbAltX, cmQuit, 0)))))));
  TMenuItem* extra = NewItem(
      "~T~ip", "Alt+T", kbAltT, cmTip, 0,
      NewItem("~O~plossen", "", 0, cmSolve, 0,
              NewItem("~Z~et terug", "Alt+Backspace", kbAltBack, cmUndo, 0,
                      NewItem("Zet ~o~pnieuw", "Alt+R", kbAltR, cmRedo, 0,
                              NewLine(NewItem("~B~este tijden...", "", 0, cmBestTimes, 0,
                                              NewLine(NewItem("~U~itleg Extra...", "", 0,
                                                              cmExplainExtra, 0, nullptr))))))));
  TMenuItem* help =
      NewItem("~U~itleg", "F1", kbF1, cmExplain, 0, NewItem("~I~nformatie", "", 0, cmAbout, 0));
  return NewMenu(
      NewSubMenu("~S~pel", 0, NewMenu(spel),
                 NewSubMenu("~E~xtra", 0, NewMenu(extra), NewSubMenu("~H~elp", 0, NewMenu(help)))));
}

TStatusDef* NewPuzzleStatusDefs() {
  // F1, Alt+P and Alt+X carry the same commands here as in the menus, so rebinding one means
  // editing both places.
  return NewStatusDef(
      0, 0xFFFF,
      NewStatusKey("~F1~ Uitleg", kbF1, cmExplain,
                   NewStatusKey("~F10~ Menu", kbF10, cmMenu,
                                NewStatusKey("~Alt+P~ Pauze", kbAltP, cmPause,
                                             NewStatusKey("~Alt+X~ Afsluiten", kbAltX, cmQuit,
                                                          StdStatusKeys())))));
}
