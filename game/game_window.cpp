#include "game/game_window.h"

#include <algorithm>
#include <iterator>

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
  BoardSize = 4;
  MustSolve = ShowMoves = ShowTime = true;
  Shuffling = Paused = false;
  Clock = new TPlayClock;
  Assist = new TSolverAssist(*this, StateDir(TXdgKind::Cache));
  NewBoard();
}

TGameWindow::~TGameWindow() {
  delete Assist;
  Assist = nullptr;
  DisposeBoard();
  delete Clock;
  Clock = nullptr;
}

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

void TGameWindow::NewBoard() {
  Assist->Cancel();
  Moves = 0;
  History.clear();
  Assisted = false;
  Clock->Reset();
  Paused = false;
  Board = new TBoard(BoardSpace(), BoardSize, !MustSolve, Interior());
  if (MustSolve) Shuffle();
  Insert(Board);
  Board->SaveStart();
}

void TGameWindow::DisposeBoard() {
  if (!Board) return;
  Delete(Board);
  delete Board;
  Board = nullptr;
}

void TGameWindow::NewGame() {
  DisposeBoard();
  NewBoard();
  Draw();
}

void TGameWindow::Restart() {
  Assist->Cancel();
  Board->RestoreStart();
  Moves = 0;
  History.clear();
  Assisted = false;
  Clock->Reset();
  Paused = false;
  Draw();
}

void TGameWindow::Draw() {
  TDialog::Draw();
  UpdateStatus();
}

void TGameWindow::ChangeBounds(const TRect& bounds) {
  TDialog::ChangeBounds(bounds);
  if (Board) {
    Board->Relayout(BoardSpace(), Interior());
    DrawView();
  }
}

void TGameWindow::HandleEvent(TEvent& event) {
  TDialog::HandleEvent(event);
  if (event.What == evCommand) {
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
      case cmTip:
        Assist->Tip();
        break;
      case cmSolve:
        Assist->Solve();
        break;
      default: {
        int16_t row = CommandRow(event.Command), col = CommandCol(event.Command);
        if (row < 1 || row > BoardSize || col < 1 || col > BoardSize) return;
        ClickTile(row, col);
        break;
      }
    }
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    const uint16_t* key =
        std::find(std::begin(kDirectionKeys), std::end(kDirectionKeys), event.KeyCode);
    if (key == std::end(kDirectionKeys)) return;
    if (Move(static_cast<TMove>(key - std::begin(kDirectionKeys)))) CheckSolved();
    ClearEvent(event);
  }
}

bool TGameWindow::SlideTile(int16_t dRow, int16_t dCol) {
  for (int d = 0; d < 4; ++d) {
    if (kDirections[d].DRow == dRow && kDirections[d].DCol == dCol)
      return Move(static_cast<TMove>(d));
  }
  return false;
}

bool TGameWindow::Move(TMove move) {
  if (!Board || !Board->Slide(move)) return false;
  History.push_back(move);
  CountMove();
  return true;
}

void TGameWindow::ClickTile(int16_t row, int16_t col) {
  if (Move(Board->Puzzle.ClickMove(row, col))) CheckSolved();
}

bool TGameWindow::Undo() {
  if (Paused || !Board || History.empty()) return false;
  if (!Board->Slide(Opposite(History.back()))) return false;
  History.pop_back();
  CountMove();
  CheckSolved();
  return true;
}

void TGameWindow::CheckSolved() {
  if (Board->IsSolved()) PuzzleSolved();
}

void TGameWindow::Shuffle() {
  // Every step is a real move, so the result can always be solved. The board is not shown
  // yet: the tiles take the result at the end.
  Shuffling = true;
  ShuffleByMoves(Board->Puzzle, Random);
  Board->SyncTiles();
  Shuffling = false;
}

void TGameWindow::CountMove() {
  if (Shuffling) return;
  if (!Clock->IsRunning()) Clock->Start();
  Clock->Update();
  // The count stops at the largest 16-bit value rather than turning negative.
  if (Moves < INT16_MAX) ++Moves;
  UpdateStatus();
}

void TGameWindow::UpdateStatus() {
  std::string text;
  if (Assist && Assist->Thinking()) {
    if (ShowInfoText) ShowInfoText(Assist->InfoText());
    return;
  }
  if (ShowTime) text = Clock->FormatTime();
  if (ShowMoves) {
    std::string moves = IntToStr(Moves, 3).substr(0, 3);
    text = ShowTime ? text + ' ' + moves : moves;
  }
  if (ShowInfoText) ShowInfoText(text);
}

void TGameWindow::PuzzleSolved() {
  // Only a game solved without Tip or Oplossen from a shuffled start can be a record. It is
  // taken before the prompt, while the time is that of the winning move.
  const int16_t size = BoardSize, moves = Moves;
  const int32_t seconds = Clock->Elapsed;
  int place = Scores && MustSolve && !Assisted ? Scores->Add(size, seconds, moves) : 0;
  // The clock runs on under the prompt; either answer sets it back to zero.
  uint16_t answer = MessageBox(kSolvedText, nullptr, mfInformation | mfYesButton | mfNoButton);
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
  Paused = true;
  Clock->Stop();
  Board->Hide();
  MessageBox(kPauseText, nullptr, mfInformation | mfOKButton);
  Paused = false;
  // Resume takes a fresh reading, so the time of the pause is never counted. Before the
  // first move the clock stays at zero, to start with that move.
  if (Moves > 0) Clock->Resume();
  Board->Show();
}

void TGameWindow::ChangeSettings() {
  TSettingsData data;
  data.SizeIndex = static_cast<uint16_t>(BoardSize - 3);
  data.OptionBits = static_cast<uint16_t>(MustSolve + 2 * ShowMoves + 4 * ShowTime);
  auto* dialog = new TSettingsDialog(TRect(15, 4, 65, 18));
  if (Application->ExecuteDialog(dialog, &data) == cmCancel) return;
  int16_t newSize = static_cast<int16_t>(data.SizeIndex + 3);
  bool newMustSolve = data.OptionBits & 1;
  bool newShowMoves = data.OptionBits & 2;
  bool newShowTime = data.OptionBits & 4;
  if (newSize != BoardSize || newMustSolve != MustSolve) {
    BoardSize = newSize;
    MustSolve = newMustSolve;
    NewGame();
  }
  if (newShowMoves != ShowMoves || newShowTime != ShowTime) {
    ShowMoves = newShowMoves;
    ShowTime = newShowTime;
    Draw();
  }
}
