/*
 * Builds the dialog for board size and game options: two captioned groups of controls and two
 * closing buttons, whose choices travel as one TSettingsData record.
 */
#include "dialogs/settings_dialog.h"

#include "ui/button.h"
#include "ui/cluster.h"
#include "ui/framed_text.h"

static_assert(sizeof(TSettingsData) == 4, "the dialog's controls exchange two 16-bit words");

TSettingsDialog::TSettingsDialog(const TRect& bounds) : TDialog(bounds, "Instelling") {
  Insert(new TFramedText(TRect(3, 2, 29, 6), "Aantal vakken"));
  Insert(new TRadioButtons(TRect(3, 3, 29, 6),
                           NewSItem("~3~x3", NewSItem("~4~x4", NewSItem("~5~x5", nullptr)))));
  Insert(new TFramedText(TRect(3, 8, 29, 12), "Opties"));
  // The item order fixes the option bits: the first box is 1, the second 2, the third 4, as
  // ChangeSettings unpacks them.
  Insert(new TCheckBoxes(
      TRect(3, 9, 29, 12),
      NewSItem("Spel moet ~u~itkomen",
               NewSItem("Aantal ~s~tappen tonen", NewSItem("Speel~t~ijd tonen", nullptr)))));
  Insert(new TButton(TRect(34, 4, 46, 6), "O~K~", cmOK, bfDefault));
  Insert(new TButton(TRect(34, 9, 46, 11), "~A~nnuleren", cmCancel, bfNormal));
  SelectNext(false);
}
