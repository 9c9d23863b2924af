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

// What each item of the Extra menu does, in the menu's order: one paragraph each in the
// "Uitleg Extra" dialog, which grows with the list.
const std::string_view ExtraHelpTexts[] = {
    "Tip (Alt+T): de computer doet de volgende zet voor je, bij 3×3 en 4×4 van een kortste "
    "oplossing, bij 5×5 van de beste oplossing die hij vindt. Oplossen: hij speelt alles voor, "
    "tot een toets of klik.",
    "Zet terug (Alt+Backspace) neemt de laatste zet terug, zo nodig tot aan de beginstand; Zet "
    "opnieuw (Alt+R) doet een teruggenomen zet weer, tot je een andere zet doet.",
    "Beste tijden: de tien snelste spellen per bordgrootte, zonder hulp.",
    "Elke zet telt mee, ook die van Tip, Oplossen, Zet terug en Zet opnieuw. Kan een spel niet "
    "uitkomen, dan zeggen Tip en Oplossen dat.",
    "Spel en instellingen blijven bewaard in $XDG_STATE_HOME/getorde/game "
    "(~/.local/state/getorde/game); een nieuwe start gaat verder, getorde --new begint "
    "opnieuw.",
};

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

namespace {

// The bounds of a dialog `width` columns wide for the paragraphs: a row above them, an
// empty row between two and above the button, centred in the desktop.
TRect ParagraphBounds(int16_t width, std::span<const std::string_view> texts) {
  int rows = 0;
  for (std::string_view text : texts) rows += TStaticText::LineCount(text, width - 4) + 1;
  const int height = 2 + rows + 3;
  const TRect d = Desktop->GetExtent();
  const int x = (d.B.X - d.A.X - width) / 2, y = (d.B.Y - d.A.Y - height) / 2;
  return TRect(x, y, x + width, y + height);
}

}  // namespace

TTextDialog::TTextDialog(int16_t aWidth, std::string_view aTitle,
                         std::span<const std::string_view> texts)
    : TDialog(ParagraphBounds(aWidth, texts), aTitle) {
  const int width = Size.X;
  int y = 2;
  for (std::string_view text : texts) {
    const int n = TStaticText::LineCount(text, width - 4);
    Insert(new TStaticText(TRect(2, y, width - 2, y + n), text));
    y += n + 1;
  }
  const int bx = width / 2;
  Insert(new TButton(TRect(bx - 5, y, bx + 5, y + 2), "O~K~", cmOK, bfDefault));
}

void TPuzzleApp::Explain() {
  ExecuteDialog(new TTextDialog(50, 14, "Uitleg", ExplainText), nullptr);
}

void TPuzzleApp::ExplainExtra() {
  // As wide as an 80-column screen allows with room for the shadow.
  ExecuteDialog(new TTextDialog(76, "Uitleg Extra", ExtraHelpTexts), nullptr);
}

void TPuzzleApp::About() {
  ExecuteDialog(new TTextDialog(40, 12, "Informatie", AboutText), nullptr);
}
