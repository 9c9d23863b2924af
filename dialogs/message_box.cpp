#include "dialogs/message_box.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/button.h"
#include "ui/desktop.h"
#include "ui/program.h"
#include "ui/static_text.h"
#include "ui/window.h"

namespace {

constexpr int kBoxWidth = 45;
constexpr int kBoxHeight = 9;
constexpr int kButtonWidth = 13;
constexpr int kButtonHeight = 2;
// Narrowed buttons keep at least a one-column face and the shadow column.
constexpr int kMinButtonWidth = 2;

constexpr std::string_view kTitles[4] = {"Waarschuwing", "Fout", "Informatie", "Bevestig"};

constexpr TMessageButton kButtons[4] = {
    {"~J~a", cmYes}, {"~N~ee", cmNo}, {"O~K~", cmOK}, {"Annuleren", cmCancel}};

TGroup* ExecutingGroup(uint16_t options) {
  if (options & mfInsertInApp) return Application;
  return Desktop;
}

// The buttons the option bits choose, in the table's order.
std::vector<TMessageButton> ButtonsOf(uint16_t options) {
  std::vector<TMessageButton> buttons;
  for (int i = 0; i < 4; ++i) {
    if (options & (mfYesButton << i)) buttons.push_back(kButtons[i]);
  }
  return buttons;
}

}  // namespace

uint16_t MessageBox(std::string_view msg, const TFormatParams* params, uint16_t options) {
  return MessageBox(msg, params, options, ButtonsOf(options));
}

uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const TFormatParams* params,
                        uint16_t options) {
  return MessageBoxRect(r, msg, params, options, ButtonsOf(options));
}

uint16_t MessageBox(std::string_view msg, const TFormatParams* params, uint16_t options,
                    std::span<const TMessageButton> buttons) {
  TGroup* group = ExecutingGroup(options);
  if (!group) return cmCancel;
  TRect r(0, 0, kBoxWidth, kBoxHeight);
  // Integer division truncates toward zero: in a 40-column group the box starts at -2.
  r.Move((group->Size.X - kBoxWidth) / 2, (group->Size.Y - kBoxHeight) / 2);
  return MessageBoxRect(r, msg, params, options, buttons);
}

uint16_t MessageBoxRect(const TRect& r, std::string_view msg, const TFormatParams* params,
                        uint16_t options, std::span<const TMessageButton> buttons) {
  TGroup* group = ExecutingGroup(options);
  if (!group) return cmCancel;
  // Owned here until the end, so that nothing leaks if an allocation fails on the way.
  auto dialog = std::make_unique<TDialog>(r, kTitles[options & 3]);
  const int width = dialog->Size.X;
  const int row = dialog->Size.Y - 3;
  dialog->Insert(new TStaticText(TRect(3, 2, width - 2, row), FormatStr(msg, params)));

  const int count = static_cast<int>(buttons.size());
  const int sum = -2 + count * (kButtonWidth + 1);
  // The row starts at half the spare width, the difference taken as an unsigned 16-bit
  // value. That only holds while the row fits; a wider row (four buttons in 45 columns)
  // would start far off to the right, so its buttons are narrowed to fit inside the frame.
  int x = static_cast<uint16_t>(width - sum) >> 1;
  int buttonWidth = kButtonWidth;
  if (count > 0 && x + count * (kButtonWidth + 1) - 1 > width - 1) {
    const int inside = width - 2;
    buttonWidth = std::max(kMinButtonWidth, (inside - (count - 1)) / count);
    x = 1 + (inside - (count * (buttonWidth + 1) - 1)) / 2;
  }
  for (const TMessageButton& entry : buttons) {
    auto* button =
        new TButton(TRect(0, 0, buttonWidth, kButtonHeight), entry.Label, entry.Command, bfNormal);
    dialog->Insert(button);
    button->MoveTo(x, row);
    x += button->Size.X + 1;
  }
  // After the inserts the last button is current; the next one in insertion order, wrapping
  // past the text, is the first button.
  dialog->SelectNext(false);

  return group->ExecView(dialog.get());
}
