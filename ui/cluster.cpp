/*
 * Keeps a column of items with a cursor (Sel) and a 16-bit Value, and turns mouse and key events
 * into changes of both. HandleEvent finds the item, then goes through the virtual Press or
 * MovedTo, where radio buttons and check boxes give Value their own meaning; DrawBox asks Mark for
 * that meaning when it paints. SetData loads Value from a record and GetData stores it there.
 */
#include "ui/cluster.h"

#include <cctype>
#include <cstring>

#include "ui/group.h"
#include "ui/palettes.h"
#include "ui/text.h"

TSItem* NewSItem(std::string_view aString, TSItem* aNext) {
  return new TSItem{std::string(aString), aNext};
}

TCluster::TCluster(const TRect& bounds, TSItem* aStrings) : TView(bounds) {
  // The two process flags let an unfocused cluster see keys before and after the owner's current
  // view, which its hot letters depend on.
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  while (aStrings) {
    // Next has to be read before the node that holds it is deleted.
    TSItem* next = aStrings->Next;
    Strings.push_back(std::move(aStrings->Value));
    delete aStrings;
    aStrings = next;
  }
}

TPalette TCluster::GetPalette() const {
  return CCluster;
}

void TCluster::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfSelected | sfFocused | sfDisabled)) DrawView();
}

size_t TCluster::DataSize() {
  return sizeof(uint16_t);
}

void TCluster::GetData(void* rec) {
  std::memcpy(rec, &Value, sizeof Value);
}

void TCluster::SetData(const void* rec) {
  std::memcpy(&Value, rec, sizeof Value);
  DrawView();
}

void TCluster::MovedTo(int) {}

int TCluster::FindSel(TPoint local) const {
  if (!GetExtent().Contains(local) || local.Y >= ItemCount()) return -1;
  return local.Y;
}

void TCluster::DrawBox(std::string_view icon, std::string_view marker) {
  // The low byte is the palette entry of the text, the high byte that of the hot letter: 0x0301 is
  // normal text (1) with its shortcut (3).
  const uint16_t normal = GetColor(0x0301);
  const uint16_t selected = GetColor(0x0402);
  const uint16_t disabled = GetColor(0x0505);
  const int iconWidth = CStrLen(icon);
  size_t at = 0;
  const char32_t mark = marker.empty() ? U' ' : NextCodePoint(marker, at);
  for (int y = 0; y < Size.Y; ++y) {
    uint16_t colors = normal;
    if (State & sfDisabled)
      colors = disabled;
    else if ((State & sfFocused) && y == Sel)
      colors = selected;
    TDrawBuffer b;
    b.MoveChar(0, U' ', static_cast<uint8_t>(colors & 0xFF), Size.X);
    if (y < ItemCount()) {
      b.MoveStr(0, icon, 0);
      // Column 2 is the gap inside a five-column icon such as " [ ] "; the item text then starts
      // at column 5.
      if (Mark(y)) b.PutChar(2, mark);
      b.MoveCStr(iconWidth, Strings[y], colors);
    }
    WriteLine(0, y, Size.X, 1, b);
  }
}

void TCluster::PressItem(int item) {
  // When Focus refuses, neither the cursor nor Value changes.
  if (!Focus()) return;
  Sel = item;
  Press(item);
  DrawView();
}

void TCluster::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (State & sfDisabled) return;
  const int count = ItemCount();
  if (event.What == evMouseDown) {
    // The press has focused the cluster; the item is decided where the button comes up.
    if (TrackMouse(event)) {
      // A release outside the item rows gives -1 and presses nothing.
      int item = FindSel(MakeLocal(event.Mouse.Where));
      if (item >= 0) PressItem(item);
    }
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    // A focused cluster takes a plain letter already in the pre-process phase; an unfocused one
    // waits for post-process, so that the current view can use the letter first.
    const bool plainAllowed = (State & sfFocused) || (Owner && Owner->Phase == phPostProcess);
    for (int i = 0; i < count; ++i) {
      char c = HotKey(Strings[i]);
      if (c == 0 || (c & 0x80)) continue;
      bool alt = event.KeyCode == GetAltCode(c);
      bool plain = plainAllowed && event.ScanCode() == 0 &&
                   std::toupper(event.CharCode()) == static_cast<unsigned char>(c);
      if (alt || plain) {
        // The key is used up even if PressItem then fails to get the focus.
        ClearEvent(event);
        PressItem(i);
        return;
      }
    }
    if (!(State & sfFocused) || count == 0) return;
    switch (event.KeyCode) {
      case kbUp:
      case kbLeft:
        // Adding count keeps the sum from going negative: with 3 items, Sel 0 becomes (0 + 3 - 1)
        // % 3 = 2.
        Sel = (Sel + count - 1) % count;
        MovedTo(Sel);
        DrawView();
        ClearEvent(event);
        break;
      case kbDown:
      case kbRight:
        Sel = (Sel + 1) % count;
        MovedTo(Sel);
        DrawView();
        ClearEvent(event);
        break;
      case kbSpace:
        if (Sel >= 0 && Sel < count) {
          Press(Sel);
          DrawView();
        }
        ClearEvent(event);
        break;
    }
  }
}

// ---- TRadioButtons --------------------------------------------------------------------------

void TRadioButtons::Draw() {
  DrawBox(" ( ) ", "•");
}

void TRadioButtons::SetData(const void* rec) {
  std::memcpy(&Value, rec, sizeof Value);
  // A value past the last item marks nothing and leaves the cursor alone: with 3 items, 5 is
  // stored in Value but Sel stays.
  if (Value < ItemCount()) Sel = Value;
  DrawView();
}

bool TRadioButtons::Mark(int item) {
  return item == Value;
}

void TRadioButtons::Press(int item) {
  Value = static_cast<uint16_t>(item);
}

void TRadioButtons::MovedTo(int item) {
  Value = static_cast<uint16_t>(item);
}

// ---- TCheckBoxes ----------------------------------------------------------------------------

void TCheckBoxes::Draw() {
  DrawBox(" [ ] ", "X");
}

bool TCheckBoxes::Mark(int item) {
  // Items from 16 on have no bit in Value, so they read as unmarked and Press ignores them.
  return item >= 0 && item < 16 && ((Value >> item) & 1);
}

void TCheckBoxes::Press(int item) {
  // Flips one bit: Value 0x0005 (items 0 and 2) becomes 0x0001 when item 2 is pressed.
  if (item >= 0 && item < 16) Value ^= static_cast<uint16_t>(1u << item);
}
