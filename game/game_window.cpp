#include "game/game_window.h"

#include <algorithm>
#include <iterator>

#include "game/commands.h"

TGameWindow::TGameWindow(const TRect& bounds) : TDialog(bounds, "") {
  Palette = dpBlueDialog;
  Flags &= 0xFA;  // neither movable nor closable
  GrowMode = gfGrowHiX | gfGrowHiY;
  BoardSize = 4;
  MustSolve = ShowMoves = ShowTime = true;
  Shuffling = Paused = false;
  Clock = new TPlayClock;
  NewBoard();
}

TGameWindow::~TGameWindow() {
  DisposeBoard();
  delete Clock;
  Clock = nullptr;
}

TRect TGameWindow::BoardSpace() const {
  TRect r = GetExtent();
  r.Grow(-14, -1);
  return r;
}

void TGameWindow::NewBoard() {
  Moves = 0;
  Clock->Reset();
  Paused = false;
  Board = new TBoard(BoardSpace(), BoardSize, !MustSolve);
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
  Board->RestoreStart();
  Moves = 0;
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
    Board->Relayout(BoardSpace());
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
    const TDirection& d = kDirections[key - std::begin(kDirectionKeys)];
    if (SlideTile(d.DRow, d.DCol) && Board->IsSolved()) PuzzleSolved();
    ClearEvent(event);
  }
}

bool TGameWindow::SlideTile(int16_t dRow, int16_t dCol) {
  TTile* hole = Board->FindHole();
  if (!hole) return false;
  int16_t sr = static_cast<int16_t>(hole->Row - dRow);
  if (sr < 1 || sr > BoardSize) return false;
  int16_t sc = static_cast<int16_t>(hole->Col - dCol);
  if (sc < 1 || sc > BoardSize) return false;
  if (!Board->Tiles[hole->Row][hole->Col]->SetValue(Board->Tiles[sr][sc]->Value)) return false;
  Board->Tiles[sr][sc]->Clear();
  CountMove();
  return true;
}

void TGameWindow::ClickTile(int16_t row, int16_t col) {
  TTile* tile = Board->Tiles[row][col];
  if (tile->Value <= 0) return;
  bool moved = false;
  for (const TDirection& d : kDirections) {
    int16_t tr = static_cast<int16_t>(row + d.DRow), tc = static_cast<int16_t>(col + d.DCol);
    if (tr < 1 || tr > BoardSize || tc < 1 || tc > BoardSize) continue;
    if (!Board->Tiles[tr][tc]->SetValue(tile->Value)) continue;
    tile->Clear();
    CountMove();
    moved = true;
    break;
  }
  if (moved && Board->IsSolved()) PuzzleSolved();
}
