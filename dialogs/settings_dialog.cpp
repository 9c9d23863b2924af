#include "dialogs/settings_dialog.h"

#include "game/board.h"
#include "game/game_window.h"
#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/program.h"

static_assert(sizeof(TSettingsData) == 4, "the dialog's controls exchange two 16-bit words");

TSettingsDialog::TSettingsDialog(const TRect& bounds) : TDialog(bounds, "Instelling") {
  Insert(new TFramedText(TRect(3, 2, 29, 6), "Aantal vakken"));
  Insert(new TRadioButtons(TRect(3, 3, 29, 6),
                           NewSItem("~3~x3", NewSItem("~4~x4", NewSItem("~5~x5", nullptr)))));
  Insert(new TFramedText(TRect(3, 8, 29, 12), "Opties"));
  Insert(new TCheckBoxes(
      TRect(3, 9, 29, 12),
      NewSItem("Spel moet ~u~itkomen",
               NewSItem("Aantal ~s~tappen tonen", NewSItem("Speel~t~ijd tonen", nullptr)))));
  Insert(new TButton(TRect(34, 4, 46, 6), "O~K~", cmOK, bfDefault));
  Insert(new TButton(TRect(34, 9, 46, 11), "~A~nnuleren", cmCancel, bfNormal));
  SelectNext(false);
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
