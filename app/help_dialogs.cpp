#include "app/help_dialogs.h"

#include "app/build_config.h"
#include "app/puzzle_app.h"
#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/static_text.h"

using namespace std::string_view_literals;

const std::string_view ExplainText =
    "Klik een getal naast het lege vak aan om het op te schuiven, of gebruik de pijltoetsen."
    "\r\r"
    "Zorg dat de getallen oplopend genummerd komen te staan, in rijen van links naar rechts "
    "en van boven naar beneden, met het lege vakje rechtsonder."sv;

// The Extra menu, below the explanation: a text of its own, since a static text holds at
// most 255 characters.
const std::string_view ExtraHelpText =
    "Menu Extra (Alt+E):\r"
    "Tip (Alt+T): de computer doet de volgende zet van een kortste oplossing.\r"
    "Oplossen: de computer speelt de oplossing voor; een toets stopt het.\r"
    "Zet terug (Alt+Backspace): de laatste zet terug.\r"
    "Beste tijden: de snelste spellen."sv;

// One line of the box per line here: clang-format would break them at the macros.
// clang-format off
const std::string_view AboutText =
    "\x03GETORDE v" GETORDE_VERSION "\r"
    "\x03"
    "C++20, g++ en CMake\r"
    "\r"
    "\x03(c) 2026 de makers van getorde\r"
    "\x03" GETORDE_CONTACT "\r"
    "\x03" GETORDE_HOMEPAGE ""sv;
// clang-format on

namespace {

// Centred in the desktop; an odd size loses a column or a row.
TRect CenteredInDesktop(int16_t width, int16_t height) {
  TRect d = Desktop->GetExtent();
  int cx = (d.B.X - d.A.X) / 2, hw = width / 2;
  int cy = (d.B.Y - d.A.Y) / 2, hh = height / 2;
  return TRect(cx - hw, cy - hh, cx + hw, cy + hh);
}

}  // namespace

TTextDialog::TTextDialog(int16_t aWidth, int16_t aHeight, std::string_view aTitle,
                         std::string_view aText)
    : TDialog(CenteredInDesktop(aWidth, aHeight), aTitle) {
  TRect e = GetExtent();
  int bx = e.B.X / 2, by = e.B.Y - 3;
  e.Grow(-2, -2);
  Insert(new TStaticText(e, aText));
  Insert(new TButton(TRect(bx - 5, by, bx + 5, by + 2), "O~K~", cmOK, bfDefault));
}

void TPuzzleApp::Explain() {
  // Eight rows more than the explanation alone needs, for the Extra menu's nine.
  auto* dialog = new TTextDialog(50, 22, "Uitleg", ExplainText);
  dialog->Insert(new TStaticText(TRect(2, 10, 48, 19), ExtraHelpText));
  ExecuteDialog(dialog, nullptr);
}

void TPuzzleApp::About() {
  ExecuteDialog(new TTextDialog(40, 12, "Informatie", AboutText), nullptr);
}
