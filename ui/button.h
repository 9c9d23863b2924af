// TButton: a push button with a `~` hot letter that sends its command when pressed.
#pragma once

#include <string>

#include "ui/view.h"

// Button flags (TButton::Flags).
enum : uint8_t {
  bfNormal = 0x00,
  bfDefault = 0x01,
};

// Palette entries (8): 1 normal text, 2 default text, 3 selected (focused) text,
// 4 disabled text, 5 normal shortcut, 6 default shortcut, 7 selected shortcut, 8 shadow.
class TButton : public TView {
 public:
  TButton(const TRect& bounds, std::string_view aTitle, uint16_t aCommand, uint8_t aFlags);

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  void SetState(uint16_t aState, bool enable) override;

  // Draws the button raised, or pressed down (shifted right, without shadow).
  void DrawState(bool down);
  // Takes or gives up the default role while the button is focused.
  void MakeDefault(bool enable);
  // Sends the command: puts it into the event queue, with the button as InfoPtr.
  virtual void Press();

  std::string Title;
  uint16_t Command;
  uint8_t Flags;
  bool AmDefault;
};
