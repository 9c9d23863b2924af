// The status line: keys drawn from the left that send commands when clicked or pressed.
#pragma once

#include <string>

#include "ui/view.h"

struct TStatusItem {
  TStatusItem* Next = nullptr;
  std::string Text;  // with a `~...~` hot part; an empty text takes no room and is not drawn
  uint16_t KeyCode = 0;
  uint16_t Command = 0;
};

// The keys shown for the help contexts Min ... Max.
struct TStatusDef {
  TStatusDef* Next = nullptr;
  uint16_t Min = 0;
  uint16_t Max = 0;
  TStatusItem* Items = nullptr;
};

TStatusItem* NewStatusKey(std::string_view text, uint16_t keyCode, uint16_t command,
                          TStatusItem* next = nullptr);
TStatusDef* NewStatusDef(uint16_t min, uint16_t max, TStatusItem* items,
                         TStatusDef* next = nullptr);
// The standard invisible keys (Alt+X, F10, Alt+F3, F5, Ctrl+F5, F6, Shift+F6), then `next`.
TStatusItem* StdStatusKeys(TStatusItem* next = nullptr);

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, TStatusDef* aDefs);
  // Frees the definitions and their keys.
  ~TStatusLine() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  // Picks the keys of the definition that covers the current help context.
  void Update();

  TStatusDef* Defs;
  TStatusItem* Items = nullptr;

 private:
  // The keys of the definition for the current help context, or nullptr.
  TStatusItem* FindItems();
  // The shown key at local column x, or nullptr.
  TStatusItem* ItemAt(int x);
  // Lays the keys with a text out from the left, as far as they fit: found(item, from, to)
  // with each key's columns.
  template <class Found>
  TStatusItem* LayOut(Found found);

  TStatusItem* Pressed = nullptr;  // drawn highlighted while the mouse holds it
  bool Tracking = false;
};
