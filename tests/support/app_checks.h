// Checks of the whole game application that hold between any two events, for the storm and
// resize tests. Each check returns an empty string when everything holds, else a description
// of the first thing that does not. They run on the program's thread (or on the test's
// thread while the program waits for input).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "app/help_dialogs.h"
#include "app/info_status_line.h"
#include "app/puzzle_app.h"
#include "game/board.h"
#include "ui/desktop.h"
#include "ui/frame.h"
#include "ui/menu.h"
#include "ui/program.h"
#include "ui/static_text.h"
#include "ui/status_line.h"
#include "ui/text.h"
#include "ui/window.h"

namespace app_checks {

inline std::string Str(const TRect& r) {
  return "(" + std::to_string(r.A.X) + "," + std::to_string(r.A.Y) + ")-(" + std::to_string(r.B.X) +
         "," + std::to_string(r.B.Y) + ")";
}

inline TPuzzleApp* App() {
  return dynamic_cast<TPuzzleApp*>(Application);
}

// What is running modally: the application itself, a menu, or a dialog.
enum class TTop { App, Menu, PausePrompt, SolvedPrompt, Settings, Explain, About, OtherDialog };

inline std::string StaticTextOf(TGroup* g) {
  for (TView* v : g->SubViews()) {
    if (auto* t = dynamic_cast<TStaticText*>(v)) return t->Text;
  }
  return {};
}

inline TTop TopKind() {
  TView* top = Application ? Application->TopView() : nullptr;
  if (!top || top == Application) return TTop::App;
  if (dynamic_cast<TMenuView*>(top)) return TTop::Menu;
  auto* d = dynamic_cast<TDialog*>(top);
  if (!d) return TTop::OtherDialog;
  std::string text = StaticTextOf(d);
  if (d->Title == "Instelling") return TTop::Settings;
  if (d->Title == "Uitleg") return TTop::Explain;
  if (text.rfind("\x03Goed zo !", 0) == 0) return TTop::SolvedPrompt;
  if (text.find("PAUZE") != std::string::npos) return TTop::PausePrompt;
  if (text.find("GETORDE") != std::string::npos) return TTop::About;
  return TTop::OtherDialog;
}

// The game: one board of the window's size holding each value once, one hidden tile (the
// hole), tiles visible exactly when they hold a number, a permutation as starting
// arrangement, and the clock and counter in a state the game can reach.
inline std::string CheckGame() {
  TPuzzleApp* app = App();
  if (!app) return "no application";
  TGameWindow* g = app->GameWindow;
  if (!g) return "no game window";
  if (g->Owner != static_cast<TGroup*>(Desktop)) return "the game window is not on the desktop";
  const int n = g->Session().Settings().BoardSize;
  if (n < 3 || n > 5) return "board size " + std::to_string(n);
  TBoard* b = g->Board();
  if (!b) return "no board";
  if (b->Owner != g) return "the board is not in the game window";
  if (b->BoardSize != n) {
    return "board size " + std::to_string(b->BoardSize) + " in a window of size " +
           std::to_string(n);
  }
  std::vector<int> seen(n * n, 0), startSeen(n * n, 0);
  int hidden = 0;
  for (int r = 1; r <= kMaxBoardSize; ++r) {
    for (int c = 1; c <= kMaxBoardSize; ++c) {
      TTile* t = b->Tiles[r][c];
      std::string at = " at (" + std::to_string(r) + "," + std::to_string(c) + ")";
      if (r > n || c > n) {
        if (t) return "a tile outside the board" + at;
        continue;
      }
      if (!t) return "no tile" + at;
      if (t->Owner != b || t->Row != r || t->Col != c) return "a tile out of place" + at;
      if (t->Value < 0 || t->Value >= n * n) return "value " + std::to_string(t->Value) + at;
      ++seen[t->Value];
      if (t->Value == 0) ++hidden;
      if (t->GetState(sfVisible) != (t->Value > 0)) {
        return "tile" + at + " with value " + std::to_string(t->Value) +
               (t->GetState(sfVisible) ? " is visible" : " is hidden");
      }
      // The hole's title is never shown; a numbered tile shows its number.
      if (t->Value > 0 && t->Title != IntToStr(t->Value, 2))
        return "tile" + at + " titled '" + t->Title + "'";
      int s = g->Session().Start().At(static_cast<int16_t>(r), static_cast<int16_t>(c));
      if (s < 0 || s >= n * n) return "start value " + std::to_string(s) + at;
      ++startSeen[s];
    }
  }
  for (int v = 0; v < n * n; ++v) {
    if (seen[v] != 1) return "value " + std::to_string(v) + " " + std::to_string(seen[v]) + "x";
    if (startSeen[v] != 1)
      return "start value " + std::to_string(v) + " " + std::to_string(startSeen[v]) + "x";
  }
  if (hidden != 1) return std::to_string(hidden) + " holes";
  const TGameSession& game = g->Session();
  for (int k = 1; k <= n * n; ++k) {
    const int16_t row = static_cast<int16_t>((k - 1) / n + 1),
                  col = static_cast<int16_t>((k - 1) % n + 1);
    if (b->Tiles[row][col]->Value != game.Puzzle().AtCell(k))
      return "the board does not show the game's cell " + std::to_string(k);
  }
  if (game.History().size() > game.FullPath().size()) return "more moves made than on the path";
  if (game.Moves() < 0) return "moves " + std::to_string(game.Moves());
  const TPlayTime& clock = game.Clock();
  if (clock.Ms() < 0) return "play time " + std::to_string(clock.Ms());
  if (clock.LastReading() < 0) return "last reading " + std::to_string(clock.LastReading());
  if (game.Paused() && clock.Running()) return "the clock runs while paused";
  if (game.Moves() == 0 && (clock.Running() || clock.Ms() != 0))
    return "no move made, but the clock is running or not at zero";
  if (game.Moves() > 0 && !game.Paused() && !clock.Running())
    return "moves made, but the clock stands";
  if (b->GetState(sfVisible) == game.Paused())
    return game.Paused() ? "the board shows during the pause" : "the board is hidden";
  TTop top = TopKind();
  if (game.Paused() != (top == TTop::PausePrompt))
    return game.Paused() ? "paused without the pause box" : "the pause box without the pause";
  if (top == TTop::SolvedPrompt && !b->IsSolved()) return "the solved prompt on an unsolved board";
  return {};
}

// The board of the game window `g` lies inside the window's frame, its backdrop covers it,
// and its tiles form a grid of equal cells from (1, 1) that fills it but for its top row and
// left column. The board is centred in the window's space for it (the window less 14
// columns left and right, one row at the top and bottom) within one column or row, unless it
// had to move to stay inside the frame. Its tiles are at least one row high and, beside the
// column that parts them, as wide as the widest number (3 columns from 4x4 on, 2 on 3x3);
// a frame too small for such a board holds none: the board covers the inside without tiles
// and says "Venster te klein".
inline std::string CheckBoardInWindow(const TGameWindow* g) {
  const TBoard* b = g->Board();
  const int n = b->BoardSize;
  const int leastWidth = n == 3 ? 2 : 3;
  TRect inside = g->GetExtent();
  inside.Grow(-1, -1);
  TRect bounds = b->GetBounds();
  const bool fits =
      !inside.Empty() && inside.Width() >= leastWidth * n + 1 && inside.Height() >= n + 1;
  if (b->ShowsTiles() != fits)
    return std::string(fits ? "no tiles shown" : "tiles shown") + " in a frame's inside of " +
           Str(inside);
  if (!b->Frame || !(b->Frame->GetBounds() == b->GetExtent())) return "board backdrop";
  if (!fits) {
    if (inside.Empty() ? !bounds.Empty() : !(bounds == inside))
      return "board " + Str(bounds) + " without tiles in a frame's inside of " + Str(inside);
    for (int r = 1; r <= n; ++r) {
      for (int c = 1; c <= n; ++c) {
        if (!b->Tiles[r][c]->GetBounds().Empty())
          return "tile (" + std::to_string(r) + "," + std::to_string(c) + ") at " +
                 Str(b->Tiles[r][c]->GetBounds()) + " on a board without room";
      }
    }
    if (b->Frame->Text.find("Venster te klein") == std::string::npos)
      return "the backdrop says '" + b->Frame->Text + "'";
    return {};
  }
  if (bounds.A.X < inside.A.X || bounds.A.Y < inside.A.Y || bounds.B.X > inside.B.X ||
      bounds.B.Y > inside.B.Y) {
    return "board " + Str(bounds) + " outside the frame's inside " + Str(inside);
  }
  const TRect first = b->Tiles[1][1]->GetBounds();
  const int tw = first.Width(), th = first.Height();
  if (first.A.X != 1 || first.A.Y != 1) return "tile (1,1) at " + Str(first);
  if (tw < leastWidth || th < 1)
    return "tiles of " + std::to_string(tw) + "x" + std::to_string(th) + " on a " +
           std::to_string(n) + "x" + std::to_string(n) + " board";
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      TRect want(1 + tw * (c - 1), 1 + th * (r - 1), 1 + tw * c, 1 + th * r);
      const TTile* t = b->Tiles[r][c];
      if (!(t->GetBounds() == want))
        return "tile (" + std::to_string(r) + "," + std::to_string(c) + ") at " +
               Str(t->GetBounds()) + ", not " + Str(want);
      // The tile's face and shadow are drawn within these bounds.
      if (tw > 0 && th > 0 && !bounds.Empty() &&
          (t->GetShadowBounds().B.X > b->Size.X || t->GetShadowBounds().B.Y > b->Size.Y))
        return "tile (" + std::to_string(r) + "," + std::to_string(c) + ") past the board";
    }
  }
  if (!bounds.Empty() && (b->Size.X != tw * n + 1 || b->Size.Y != th * n + 1))
    return "board " + Str(bounds) + " for tiles of " + std::to_string(tw) + "x" +
           std::to_string(th);
  // Centred in the space for the board, when the frame leaves room for that.
  TRect space = g->GetExtent();
  space.Grow(-14, -1);
  const int centreX = space.A.X + (space.B.X - space.A.X) / 2;
  const int centreY = space.A.Y + (space.B.Y - space.A.Y) / 2;
  const int boardX = bounds.A.X + tw * n / 2, boardY = bounds.A.Y + th * n / 2;
  const int leftX = centreX - tw * n / 2, topY = centreY - th * n / 2;
  const bool roomX = leftX >= inside.A.X && leftX + tw * n + 1 <= inside.B.X;
  const bool roomY = topY >= inside.A.Y && topY + th * n + 1 <= inside.B.Y;
  if (!bounds.Empty() &&
      ((roomX && std::abs(boardX - centreX) > 1) || (roomY && std::abs(boardY - centreY) > 1)))
    return "board " + Str(bounds) + " not centred in " + Str(space);
  return {};
}

// Where the views belong on a screen of `size`: the menu bar on the top line, the status
// line on the bottom line, the desktop between, the game window filling the desktop, and the
// board inside the window's frame. The screen buffer has the driver's size.
inline std::string CheckLayout(TPoint size) {
  TScreenBuffer& screen = ScreenBuffer();
  if (screen.Width != size.X || screen.Height != size.Y ||
      screen.Cells.size() != static_cast<size_t>(size.X) * size.Y) {
    return "screen buffer " + std::to_string(screen.Width) + "x" + std::to_string(screen.Height) +
           " with " + std::to_string(screen.Cells.size()) + " cells on a " +
           std::to_string(size.X) + "x" + std::to_string(size.Y) + " screen";
  }
  const int w = size.X, h = size.Y;
  struct Expected {
    const char* name;
    TView* view;
    TRect bounds;
  } const expected[] = {
      {"program", Application, TRect(0, 0, w, h)},
      {"menu bar", MenuBar, TRect(0, 0, w, 1)},
      {"status line", StatusLine, TRect(0, h - 1, w, h)},
      {"desktop", Desktop, TRect(0, 1, w, h - 1)},
  };
  for (const Expected& e : expected) {
    if (!e.view) return std::string("no ") + e.name;
    if (!(e.view->GetBounds() == e.bounds))
      return std::string(e.name) + " at " + Str(e.view->GetBounds()) + ", not " + Str(e.bounds);
  }
  if (!(Desktop->Background->GetBounds() == Desktop->GetExtent()))
    return "desktop background at " + Str(Desktop->Background->GetBounds());
  TPuzzleApp* app = App();
  TGameWindow* g = app ? app->GameWindow : nullptr;
  if (!g) return "no game window";
  if (!(g->GetBounds() == Desktop->GetExtent()))
    return "game window at " + Str(g->GetBounds()) + " on a desktop " + Str(Desktop->GetExtent());
  if (!g->Frame || !(g->Frame->GetBounds() == g->GetExtent())) return "game window frame";
  TBoard* b = g->Board();
  if (!b) return "no board";
  return CheckBoardInWindow(g);
}

// With nothing modal running, the game window has the focus, so that arrow keys reach it.
inline std::string CheckFocus() {
  if (TopKind() != TTop::App) return {};
  TPuzzleApp* app = App();
  TGameWindow* g = app ? app->GameWindow : nullptr;
  if (!g) return "no game window";
  if (Application->Current != static_cast<TView*>(Desktop)) return "the desktop is not current";
  if (Desktop->Current != g) return "the game window is not current";
  if (!g->GetState(sfSelected | sfFocused | sfActive)) return "the game window is not focused";
  return {};
}

// The text the status line should show at its right end for the game's state: the play time
// and the count, and while the computer thinks what it does, one blank before them.
inline std::string ExpectedInfo(const TGameWindow* g) {
  const TGameSession& game = g->Session();
  std::string text;
  if (game.Settings().ShowTime) text = FormatPlayTime(game.Clock().Seconds());
  if (game.Settings().ShowMoves) {
    std::string moves = IntToStr(game.Moves(), 3).substr(0, 3);
    text = game.Settings().ShowTime ? text + ' ' + moves : moves;
  }
  if (g->Assist().Thinking()) text = g->Assist().InfoText() + (text.empty() ? "" : " ") + text;
  return text;
}

}  // namespace app_checks
