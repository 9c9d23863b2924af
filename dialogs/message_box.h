// Message boxes: a modal 45 x 9 dialog with a Dutch title chosen by the kind of message, a
// text of up to four lines and a centred row of Dutch buttons. The box is built, run
// modally and freed inside the call, which returns the command that ended it: the command
// of the button pressed, or cmCancel for Esc and the close icon (with or without a Cancel
// button). No button is a default button, but the focused one (at first the leftmost)
// takes the default role, so Enter presses it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/format_str.h"
#include "ui/geometry.h"

// Option bits. The kind (options & 3) selects the title; other bits not listed are ignored.
enum : uint16_t {
  mfWarning = 0x0000,       // "Waarschuwing"
  mfError = 0x0001,         // "Fout"
  mfInformation = 0x0002,   // "Informatie"
  mfConfirmation = 0x0003,  // "Bevestig"
  // Centre the box in, and run it on, the Application instead of the Desktop.
  mfInsertInApp = 0x0080,
  mfYesButton = 0x0100,     // "~J~a" -> cmYes
  mfNoButton = 0x0200,      // "~N~ee" -> cmNo
  mfOKButton = 0x0400,      // "O~K~" -> cmOK
  mfCancelButton = 0x0800,  // "Annuleren" -> cmCancel (no hot key)
};

// Centres the box in the Desktop (or the Application), with the spare column of an odd
// difference on the right and a negative offset truncated toward zero, and runs it.
uint16_t MessageBox(std::string_view msg, const TFormatParams* params, uint16_t options);

// Runs a box with the bounds `r`, in the coordinates of the Desktop (or the Application
// with mfInsertInApp). The text is `msg` expanded by FormatStr with `params`, shown in the
// area (3, 2) - (width - 2, height - 3). The buttons, 13 x 2 with one column between them,
// stand on row height - 3, in the order Yes, No, OK, Cancel; when such a row would not lie
// inside the frame (four buttons in a 45-column box), the buttons are narrowed to share the
// width inside the frame, one column apart, centred. Returns cmCancel at once when there is
// no group to run the box in.
uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const TFormatParams* params,
                        uint16_t options);

// A button of a box with buttons of its caller's choosing. A command that is to end the box
// is one a dialog ends on: cmYes, cmNo, cmOK or cmCancel.
struct TMessageButton {
  std::string_view Label;
  uint16_t Command;
};

// As MessageBox and MessageBoxRect, with `buttons` in their order instead of the button bits
// of `options` (which are ignored), placed by the same rules.
uint16_t MessageBox(std::string_view msg, const TFormatParams* params, uint16_t options,
                    std::span<const TMessageButton> buttons);
uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const TFormatParams* params,
                        uint16_t options, std::span<const TMessageButton> buttons);
