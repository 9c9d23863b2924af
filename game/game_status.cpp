// Move counting and the info text of the status line.
#include <cstdint>

#include "app/info_status_line.h"
#include "game/game_window.h"
#include "ui/program.h"
#include "ui/text.h"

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
  if (ShowTime) text = Clock->FormatTime();
  if (ShowMoves) {
    std::string moves = IntToStr(Moves, 3).substr(0, 3);
    text = ShowTime ? text + ' ' + moves : moves;
  }
  if (auto* line = dynamic_cast<TInfoStatusLine*>(StatusLine)) line->SetInfoText(text);
}
