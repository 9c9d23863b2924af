/*
 * Shows the status items that suit the current help context and turns their keys and clicks into
 * commands. Each TStatusDef ties a range of contexts to a list of items, and Items points at the
 * list in force, looked up again on each draw and each event handled outside mouse tracking. A
 * matching key is rewritten in place as a command, while a click is tracked until release and its
 * command queued as a new event.
 */
#include "ui/status_line.h"

#include "ui/group.h"
#include "ui/palettes.h"
#include "ui/text.h"

namespace {

// The help context of the view in charge: the deepest non-zero one along the chain of current
// views from the modal view down.
uint16_t CurrentHelpCtx(TView* from) {
  uint16_t ctx = 0;
  for (TView* v = from ? from->TopView() : nullptr; v;) {
    // An inner context replaces the outer one, and 0 inherits it: a dialog with 20 whose current
    // view has 0 gives 20, but 21 there gives 21.
    if (v->HelpCtx != 0) ctx = v->HelpCtx;
    auto* g = dynamic_cast<TGroup*>(v);
    v = g ? g->Current : nullptr;
  }
  return ctx;
}

}  // namespace

TStatusItem* NewStatusKey(std::string_view text, uint16_t keyCode, uint16_t command,
                          TStatusItem* next) {
  auto* p = new TStatusItem;
  p->Next = next;
  p->Text = text;
  p->KeyCode = keyCode;
  p->Command = command;
  return p;
}

TStatusDef* NewStatusDef(uint16_t min, uint16_t max, TStatusItem* items, TStatusDef* next) {
  auto* d = new TStatusDef;
  d->Next = next;
  d->Min = min;
  d->Max = max;
  d->Items = items;
  return d;
}

// The keys are searched in list order, so an item in next that repeats one of these key codes is
// never reached.
TStatusItem* StdStatusKeys(TStatusItem* next) {
  return NewStatusKey(
      "", kbAltX, cmQuit,
      NewStatusKey(
          "", kbF10, cmMenu,
          NewStatusKey("", kbAltF3, cmClose,
                       NewStatusKey("", kbF5, cmZoom,
                                    NewStatusKey("", kbCtrlF5, cmResize,
                                                 NewStatusKey("", kbF6, cmNext,
                                                              NewStatusKey("", kbShiftF6, cmPrev,
                                                                           next)))))));
}

// Takes over aDefs and the items in it; Items only points into that tree and is not freed
// separately.
TStatusLine::TStatusLine(const TRect& bounds, TStatusDef* aDefs) : TView(bounds), Defs(aDefs) {
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  Items = FindItems();
}

TStatusLine::~TStatusLine() {
  while (Defs) {
    TStatusDef* next = Defs->Next;
    while (Defs->Items) {
      TStatusItem* item = Defs->Items->Next;
      delete Defs->Items;
      Defs->Items = item;
    }
    delete Defs;
    Defs = next;
  }
}

TPalette TStatusLine::GetPalette() const {
  return CStatusLine;
}

TStatusItem* TStatusLine::FindItems() {
  uint16_t ctx = CurrentHelpCtx(this);
  // The first range that holds the context wins, both ends included, so a range of 10 to 19 has to
  // stand before a catch-all of 0 to 65535.
  for (TStatusDef* d = Defs; d; d = d->Next) {
    if (ctx >= d->Min && ctx <= d->Max) return d->Items;
  }
  return nullptr;
}

void TStatusLine::Update() {
  TStatusItem* p = FindItems();
  if (p == Items) return;
  Items = p;
  // Pressed pointed into the old list, so it must not outlive the switch.
  Pressed = nullptr;
  DrawView();
}

template <class Found>
TStatusItem* TStatusLine::LayOut(Found found) {
  auto text = [](const TStatusItem* p) -> std::string_view { return p->Text; };
  return LayOutItems(Items, 0, Size.X, text, found);
}

void TStatusLine::Draw() {
  Items = FindItems();
  // The low byte picks the normal text entry and the high byte the shortcut entry: 1 and 3 here, 4
  // and 6 for a pressed item.
  uint16_t normal = GetColor(0x0301);
  uint16_t pressed = GetColor(0x0604);
  TDrawBuffer b;
  b.MoveChar(0, U' ', static_cast<uint8_t>(normal & 0xFF), Size.X);
  LayOut([&](TStatusItem* p, int from, int to) {
    uint16_t colors = p == Pressed ? pressed : normal;
    b.MoveChar(from, U' ', static_cast<uint8_t>(colors & 0xFF), to - from);
    b.MoveCStr(from + 1, p->Text, colors);
    return false;
  });
  WriteLine(0, 0, Size.X, 1, b);
}

// Uses the same layout as Draw, so clicks match the drawn columns. The end is exclusive: an item
// from 0 to 8 is hit at 7 but not at 8.
TStatusItem* TStatusLine::ItemAt(int x) {
  return LayOut([x](TStatusItem*, int from, int to) { return x >= from && x < to; });
}

void TStatusLine::HandleEvent(TEvent& event) {
  // While a press is tracked, the reads of the tracking loop pass through here too (the
  // program shows every key and press to the status line); they are left to that loop.
  if (Tracking) return;
  Update();
  if (event.What == evMouseDown) {
    Tracking = true;
    auto under = [&](TPoint where) {
      return MouseInView(where) ? ItemAt(MakeLocal(where).X) : nullptr;
    };
    auto follow = [&](TPoint where) {
      TStatusItem* p = under(where);
      if (p != Pressed) {
        Pressed = p;
        DrawView();
      }
    };
    follow(event.Mouse.Where);
    // The item under the release counts, not the one first pressed; letting go outside every item
    // chooses nothing.
    TStatusItem* chosen = TrackMouse(event, follow) ? under(event.Mouse.Where) : nullptr;
    Tracking = false;
    Pressed = nullptr;
    DrawView();
    ClearEvent(event);
    if (chosen && chosen->Command != 0) PutEvent(TEvent::Cmd(chosen->Command));
  } else if (event.What == evKeyDown) {
    for (TStatusItem* p = Items; p; p = p->Next) {
      if (p->KeyCode != 0 && p->KeyCode == event.KeyCode) {
        event.What = evCommand;
        event.Command = p->Command;
        event.InfoPtr = nullptr;
        return;
      }
    }
  }
}
