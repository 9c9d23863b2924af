// The solved prompt and the pause.
#include "dialogs/message_box.h"
#include "game/game_window.h"

namespace {

constexpr char kSolvedText[] =
    "\x03Goed zo !\r\r\x03"
    "Andere beginstand ?";
constexpr char kPauseText[] = "\r\x03PAUZE";

}  // namespace

void TGameWindow::PuzzleSolved() {
  // The clock runs on under the prompt; either answer sets it back to zero.
  uint16_t answer = MessageBox(kSolvedText, nullptr, mfInformation | mfYesButton | mfNoButton);
  if (answer == cmNo || answer == cmCancel)
    Restart();
  else
    NewGame();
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
