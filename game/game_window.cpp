/*
 * Connects the puzzle session to its board, the solver's helper and the status text. Keys, tile
 * clicks and menu commands arrive in HandleEvent and become calls on the session. Move shows a
 * forward move itself; other changes of the game come back through the change listener to
 * GameChanged, which reuses or replaces the board. UpdateStatus then renews the info text and the
 * enabled commands, and CheckSolved opens the prompt once the puzzle is in order.
 */
#include "game/game_window.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "core/scores.h"
#include "core/state_file.h"
#include "dialogs/best_times_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/settings_dialog.h"
#include "game/commands.h"
#include "ui/program.h"
#include "ui/system.h"
#include "ui/text.h"

namespace {

constexpr char kSolvedText[] =
    "\x03Goed zo !\r\r\x03"
    "Andere beginstand ?";
constexpr char kPauseText[] = "\r\x03PAUZE";

}  // namespace

TGameWindow::TGameWindow(const TRect& bounds) : TDialog(bounds, "") {
  Palette = dpBlueDialog;
  Flags &= 0xFA;  // neither movable nor closable
  GrowMode = gfGrowHiX | gfGrowHiY;
  // The mask clears bits 0 and 2 and keeps the other low bits: 0x0F would become 0x0A.
  Helper = new TSolverAssist(*this, StateDir(TXdgKind::Cache));
  // The order matters: GameChanged uses Helper, so the helper exists before the listener is set,
  // and the listener is set before the first game, whose change builds the board.
  Game.SetChangeListener([this] { GameChanged(); });
  Game.NewGame(Random);
}

TGameWindow::~TGameWindow() {
  // Cut the listener first, so that no change of the game can reach GameChanged once the helper is
  // freed.
  Game.SetChangeListener(nullptr);
  delete Helper;
  Helper = nullptr;
  DisposeBoard();
}

// An 80 by 23 window leaves 52 by 21 cells, from which a 4x4 board gets tiles 12 wide and 4 high.
TRect TGameWindow::BoardSpace() const {
  TRect r = GetExtent();
  r.Grow(-14, -1);
  return r;
}

TRect TGameWindow::Interior() const {
  TRect r = GetExtent();
  r.Grow(-1, -1);
  return r;
}

void TGameWindow::GameChanged() {
  // A search, Oplossen, a pending answer, "Denkt" and the marked tile belong to the old state:
  // the assist drops them all.
  Helper->Cancel();
  if (BoardView && BoardView->BoardSize == Game.Puzzle().Size()) {
    BoardView->ShowPuzzle(Game.Puzzle());
  } else {
    DisposeBoard();
    BoardView = new TBoard(BoardSpace(), Game.Puzzle(), Interior());
    Insert(BoardView);
  }
  UpdateStatus();
}

void TGameWindow::DisposeBoard() {
  if (!BoardView) return;
  // Delete only takes the board out of the group, so it is freed separately; the null pointer then
  // makes a second call do nothing.
  Delete(BoardView);
  delete BoardView;
  BoardView = nullptr;
}

void TGameWindow::NewGame() {
  Game.NewGame(Random);
  Draw();
}

void TGameWindow::Restart() {
  Game.Restart();
  Draw();
}

void TGameWindow::StartFrom(const TPuzzle& start) {
  if (Game.StartFrom(start, !Game.Settings().MustSolve)) Draw();
}

void TGameWindow::ApplySettings(const TGameSettings& settings) {
  // This copy keeps the old values for the comparison after the session has taken the new ones;
  // when nothing changed, nothing is redrawn.
  const TGameSettings before = Game.Settings();
  Game.ChangeSettings(settings, Random);
  if (!(Game.Settings() == before)) Draw();
}

void TGameWindow::Draw() {
  TDialog::Draw();
  UpdateStatus();
}

void TGameWindow::ChangeBounds(const TRect& bounds) {
  // The base class takes the new bounds first, because both rectangles passed to Relayout derive
  // from the window's extent.
  TDialog::ChangeBounds(bounds);
  if (BoardView) {
    BoardView->Relayout(BoardSpace(), Interior());
    DrawView();
  }
}

void TGameWindow::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand) {
    // A command that cannot act now does nothing, however it was sent.
    if (!CommandEnabled(event.Command)) {
      ClearEvent(event);
      return;
    }
    switch (event.Command) {
      case cmSettings:
        ChangeSettings();
        break;
      case cmNewGame:
        NewGame();
        break;
      case cmRestart:
        Restart();
        break;
      case cmPause:
        Pause();
        break;
      case cmUndo:
        Undo();
        break;
      case cmRedo:
        Redo();
        break;
      case cmTip:
        if (BoardShown()) Helper->Tip();
        break;
      case cmSolve:
        if (BoardShown()) Helper->Solve();
        break;
      default: {
        const int16_t n = Game.Settings().BoardSize;
        // On a 4x4 board, command 207 gives row 7 / 5 + 1 = 2 and column 7 % 5 + 1 = 3. Command
        // 204 gives column 5 and is out of range, and commands below 200 give row 0; such events
        // are left uncleared.
        int16_t row = CommandRow(event.Command), col = CommandCol(event.Command);
        if (row < 1 || row > n || col < 1 || col > n) return;
        ClickTile(row, col);
        break;
      }
    }
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    const uint16_t* key =
        std::find(std::begin(kDirectionKeys), std::end(kDirectionKeys), event.KeyCode);
    if (key == std::end(kDirectionKeys)) return;
    // The key's index serves as the TMove, so kDirectionKeys must keep the order of the moves:
    // kbUp, at index 2, is move 2. An arrow key is used up even when no tile moves.
    if (Move(static_cast<TMove>(key - std::begin(kDirectionKeys)))) CheckSolved();
    ClearEvent(event);
  }
}

void TGameWindow::Idle() {
  if (Game.Clock().Running() && Game.UpdateClock(GetMonotonicMs())) UpdateStatus();
  Helper->Poll();
}

int TGameWindow::WaitLimit() const {
  return Helper->WaitLimit();
}

void TGameWindow::Interrupt(TEvent& event) {
  Helper->Interrupt(event);
}

bool TGameWindow::SlideTile(int16_t dRow, int16_t dCol) {
  // The index of the matching direction is the move; a pair that is no single step, such as (1,
  // 1), matches nothing.
  for (int d = 0; d < 4; ++d) {
    if (kDirections[d].DRow == dRow && kDirections[d].DCol == dCol)
      return Move(static_cast<TMove>(d));
  }
  return false;
}

bool TGameWindow::BoardShown() const {
  return BoardView && BoardView->ShowsTiles();
}

bool TGameWindow::Move(TMove move) {
  if (!BoardShown() || !Game.Slide(move, GetMonotonicMs())) return false;
  // A forward move does not pass through GameChanged, so the board and the status are refreshed
  // here.
  BoardView->ShowPuzzle(Game.Puzzle());
  UpdateStatus();
  return true;
}

void TGameWindow::ClickTile(int16_t row, int16_t col) {
  if (Move(Game.Puzzle().ClickMove(row, col))) CheckSolved();
}

bool TGameWindow::Undo() {
  if (!BoardShown() || !Game.Undo(GetMonotonicMs())) return false;
  // Taking a move back can also arrive at the ordered board.
  CheckSolved();
  return true;
}

bool TGameWindow::Redo() {
  if (!BoardShown() || !Game.Redo(GetMonotonicMs())) return false;
  CheckSolved();
  return true;
}

void TGameWindow::CheckSolved() {
  if (Game.IsSolved()) PuzzleSolved();
}

void TGameWindow::UpdateStatus() {
  const TGameSettings& options = Game.Settings();
  std::string text;
  if (options.ShowTime) {
    Game.UpdateClock(GetMonotonicMs());
    text = FormatPlayTime(Game.Clock().Seconds());
  }
  if (options.ShowMoves) {
    std::string moves = IntToStr(Game.Moves(), 3).substr(0, 3);
    text = options.ShowTime ? text + ' ' + moves : moves;
  }
  // Helper is null until the constructor sets it and again once the destructor has freed it, hence
  // the test.
  const std::string_view busy =
      Helper && Helper->Thinking() ? std::string_view(Helper->InfoText()) : std::string_view();
  if (ShowInfoText) ShowInfoText(text, busy);
  UpdateCommands();
}

void TGameWindow::UpdateCommands() {
  const bool solved = Game.IsSolved();
  SetCommandEnabled(cmUndo, !Game.History().empty());
  SetCommandEnabled(cmRedo, !Game.RedoMoves().empty());
  SetCommandEnabled(cmTip, !solved);
  SetCommandEnabled(cmSolve, !solved);
}

void TGameWindow::PuzzleSolved() {
  // Only a game solved without Tip or Oplossen from a shuffled start can be a record. It is
  // taken before the prompt, while the time is that of the winning move.
  const int16_t size = Game.Settings().BoardSize, moves = Game.Moves();
  const int32_t seconds = Game.Clock().Seconds();
  // Place 0 means no news: there is no score book, or the game does not qualify. Size, time and
  // moves were copied above because either answer replaces the game before the news is shown.
  int place = Scores && Game.MayBeRecord() ? Scores->Add(size, seconds, moves) : 0;
  // The clock runs on under the prompt; either answer sets it back to zero.
  uint16_t answer = MessageBox(kSolvedText, nullptr, mfInformation | mfYesButton | mfNoButton);
  // Closing the box without a choice counts as No.
  if (answer == cmNo || answer == cmCancel)
    Restart();
  else
    NewGame();
  // The news comes over the board of the next game.
  if (Scores)
    for (const std::string& note : Scores->TakeNotes()) ShowNotice(note);
  if (place > 0) ShowNotice(RecordNews(size, seconds, moves, place));
}

void TGameWindow::Pause() {
  // The clock stops before the board disappears, and the modal box holds this method until it is
  // closed, so the board returns only after the session has resumed.
  Game.Pause();
  BoardView->Hide();
  MessageBox(kPauseText, nullptr, mfInformation | mfOKButton);
  // Resume takes a fresh reading, so the time of the pause is never counted.
  Game.Resume(GetMonotonicMs());
  BoardView->Show();
}

void TGameWindow::ChangeSettings() {
  const TGameSettings& current = Game.Settings();
  TSettingsData data;
  // A 4x4 board that must be solvable and shows only the time is sent as SizeIndex 1 and
  // OptionBits 1 + 0 + 4 = 5.
  data.SizeIndex = static_cast<uint16_t>(current.BoardSize - 3);
  data.OptionBits =
      static_cast<uint16_t>(current.MustSolve + 2 * current.ShowMoves + 4 * current.ShowTime);
  auto* dialog = new TSettingsDialog(TRect(15, 4, 65, 18));
  if (Application->ExecuteDialog(dialog, &data) == cmCancel) return;
  TGameSettings next;
  next.BoardSize = static_cast<int16_t>(data.SizeIndex + 3);
  next.MustSolve = data.OptionBits & 1;
  next.ShowMoves = data.OptionBits & 2;
  next.ShowTime = data.OptionBits & 4;
  ApplySettings(next);
}

bool TGameWindow::PlayMove(TMove move) {
  // The number comes to stand where the hole is now.
  const TCell hole = Game.Puzzle().Hole();
  if (!Move(move)) return false;
  // Only a move that went through marks the game as assisted, so a refused one costs no chance of
  // a record. The board already shows the new position, so the mark falls on the moved number.
  Game.MarkAssisted();
  BoardView->Mark(hole);
  return true;
}

void TGameWindow::Unmark() {
  if (BoardView) BoardView->Unmark();
}

void TGameWindow::ThinkingChanged() {
  UpdateStatus();
}

bool TGameWindow::MayMove() const {
  // The application is its own top view only while no dialog runs modally, which keeps the assist
  // from moving tiles under a prompt or the pause box.
  return Application && Application->TopView() == Application && BoardShown();
}
