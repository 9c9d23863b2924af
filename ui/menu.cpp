/*
 * Builds menus as linked lists of items and runs them as a bar with boxes. Activate runs a view
 * modally through its owner; Execute loops over events, and RunSubMenu runs each nested box in a
 * further ExecView, so the open menus form a chain through ParentMenu. A box answers with the
 * command ExecView returns or, when that is 0, with ExitMode and PassOn. A chosen command climbs
 * the chain until Activate posts it as an event. Opening a box is never done by the handlers
 * themselves: they set KeepOpen, and the loop acts on it at its next turn.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "ui/group.h"
#include "ui/palettes.h"
#include "ui/text.h"

namespace {

// An empty name marks a separator, as NewLine makes it; selection, hot letters and mouse hits all
// pass over it.
bool IsLine(const TMenuItem* p) {
  return p->Name.empty();
}

// Disabled by itself, or its command cannot act now.
bool IsDisabled(const TMenuItem* p) {
  return p->Disabled || (p->Command != 0 && !TView::CommandEnabled(p->Command));
}

TMenuItem* FindHotKey(TMenu* menu, uint16_t keyCode) {
  // A search for 0 would match a command item that was made without a key.
  if (!menu || keyCode == 0) return nullptr;
  for (TMenuItem* p = menu->Items; p; p = p->Next) {
    // Skipping a disabled item also keeps the search out of its submenu, so the keys inside it are
    // not found either.
    if (IsLine(p) || IsDisabled(p)) continue;
    if (p->SubMenu) {
      if (TMenuItem* q = FindHotKey(p->SubMenu, keyCode)) return q;
    } else if (p->Command != 0 && p->KeyCode == keyCode) {
      return p;
    }
  }
  return nullptr;
}

// The colours of an item: plain text in the low byte, the hot letter in the high byte.
uint16_t ItemColors(TView* v, const TMenuItem* p, bool selected) {
  if (IsDisabled(p)) return v->GetColor(selected ? 0x0505 : 0x0202);
  return v->GetColor(selected ? 0x0604 : 0x0301);
}

}  // namespace

// ---- The menu tree ---------------------------------------------------------------------------

TMenuItem::~TMenuItem() {
  // Frees the menu below this item but not Next: ~TMenu walks the list and deletes the siblings
  // one by one, so deleting a single item leaves its successors alive.
  delete SubMenu;
}

TMenu::~TMenu() {
  while (Items) {
    TMenuItem* next = Items->Next;
    delete Items;
    Items = next;
  }
}

// The following item is passed in as `next`, so nested calls read in menu order although the last
// item is created first.
TMenuItem* NewItem(std::string_view name, std::string_view param, uint16_t keyCode,
                   uint16_t command, uint16_t helpCtx, TMenuItem* next) {
  auto* p = new TMenuItem;
  p->Next = next;
  p->Name = name;
  p->Command = command;
  p->KeyCode = keyCode;
  p->HelpCtx = helpCtx;
  p->Param = param;
  return p;
}

TMenuItem* NewLine(TMenuItem* next) {
  auto* p = new TMenuItem;
  p->Next = next;
  return p;
}

TMenuItem* NewSubMenu(std::string_view name, uint16_t helpCtx, TMenu* subMenu, TMenuItem* next) {
  auto* p = new TMenuItem;
  p->Next = next;
  p->Name = name;
  p->HelpCtx = helpCtx;
  // The item owns subMenu from here on and deletes it in its destructor.
  p->SubMenu = subMenu;
  return p;
}

TMenu* NewMenu(TMenuItem* items) {
  auto* m = new TMenu;
  m->Items = items;
  m->Default = items;
  return m;
}

// ---- TMenuView -------------------------------------------------------------------------------

TMenuView::TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TView(bounds), ParentMenu(aParent), Menu(aMenu) {}

TPalette TMenuView::GetPalette() const {
  return CMenuView;
}

TRect TMenuView::GetItemRect(TMenuItem*) {
  return TRect(0, 0, 0, 0);
}

// RunSubMenu deletes the view returned here once the box has ended, so it must come from new.
TMenuView* TMenuView::NewSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent) {
  return new TMenuBox(bounds, aMenu, aParent);
}

TMenuItem* TMenuView::FindItem(char ch) {
  // The cast matters: toupper is undefined for a negative char.
  char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (!Menu || up == 0) return nullptr;
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (!IsLine(p) && ::HotKey(p->Name) == up) return p;
  }
  return nullptr;
}

TMenuItem* TMenuView::HotKey(uint16_t keyCode) {
  return FindHotKey(Menu, keyCode);
}

TMenuView* TMenuView::TopMenu() {
  TMenuView* m = this;
  while (m->ParentMenu) m = m->ParentMenu;
  return m;
}

void TMenuView::Highlight(TMenuItem* p) {
  if (p == Current) return;
  Current = p;
  DrawView();
}

TMenuItem* TMenuView::ItemAt(TPoint local) {
  if (!Menu) return nullptr;
  for (TMenuItem* p = Menu->Items; p; p = p->Next) {
    if (!IsLine(p) && GetItemRect(p).Contains(local)) return p;
  }
  return nullptr;
}

// Finds both neighbours of p in one pass, leaving out separators but not disabled items. With A, a
// separator, B and C, a step of 1 from C finds nothing behind it and wraps to A, while -1 gives B.
// A null p, or one that is not in this menu, gives the first or last item. When p is the sole
// item, first and last stay null and p itself is returned.
TMenuItem* TMenuView::Step(TMenuItem* p, int dir) {
  if (!Menu) return nullptr;
  TMenuItem* first = nullptr;
  TMenuItem* last = nullptr;
  TMenuItem* before = nullptr;  // the last item ahead of p
  TMenuItem* after = nullptr;   // the first item behind p
  bool seen = false;
  for (TMenuItem* q = Menu->Items; q; q = q->Next) {
    if (q == p) {
      seen = true;
      continue;
    }
    if (IsLine(q)) continue;
    if (!first) first = q;
    last = q;
    if (!seen) before = q;
    if (seen && !after) after = q;
  }
  if (!p || !seen) return dir > 0 ? first : last;
  if (dir > 0) return after ? after : (first ? first : p);
  return before ? before : (last ? last : p);
}

TRect TMenuView::SubMenuBounds(TMenuItem* item) {
  TPoint size = TMenuBox::SizeFor(item->SubMenu);
  TRect r = GetItemRect(item);
  r.Move(Origin.X, Origin.Y);
  int x, y;
  if (Horizontal) {
    // The names in the box line up with the name on the bar.
    x = r.A.X - 1;
    y = r.B.Y;
  } else {
    // Beside this box, its first item level with the item that opens it.
    x = Origin.X + Size.X;
    // Row 0 of the box is its border, so the box starts one row higher than the item.
    y = r.A.Y - 1;
  }
  TPoint limit = Owner ? Owner->Size : TPoint{kMaxViewWidth, kMaxViewWidth};
  int w = std::min<int>(size.X, limit.X);
  int h = std::min<int>(size.Y, limit.Y);
  // Shifts the box back inside the owner: 20 columns wanted at x = 70 in an owner 80 wide start at
  // 60. A box larger than the owner has been cut to its size above and starts at 0.
  x = std::max(0, std::min(x, limit.X - w));
  y = std::max(0, std::min(y, limit.Y - h));
  return TRect(x, y, x + w, y + h);
}

void TMenuView::Activate(TMenuItem* item, bool open, const TEvent* first) {
  if (!Owner || !Menu) return;
  Current = item;
  OpenAtStart = open;
  // The click that opened the menu becomes the first event of the loop, so HandleMouse selects the
  // item under it.
  HasPending = first != nullptr;
  if (first) Pending = *first;
  uint16_t command = Owner->ExecView(this);
  // Execute takes Pending only when it asks for an event; one left over must not turn up in the
  // next run.
  HasPending = false;
  // Posted after ExecView has returned, so the command is handled when the menu is no longer
  // modal.
  if (command != 0) PutEvent(TEvent::Cmd(command));
}

void TMenuView::HandleEvent(TEvent& event) {
  // During a modal run Execute reads the events itself; acting on them here too would start a
  // second run of the same view.
  if (!Menu || (State & sfModal)) return;
  switch (event.What) {
    case evMouseDown:
      // Cleared only after the call, because Activate copies the event for the loop.
      Activate(nullptr, false, &event);
      ClearEvent(event);
      break;
    case evKeyDown: {
      if (char c = GetAltChar(event.KeyCode)) {
        TMenuItem* p = FindItem(c);
        if (p && !IsDisabled(p) && p->SubMenu) {
          ClearEvent(event);
          Activate(p, true, nullptr);
          break;
        }
      }
      // F10 itself, for a program whose status line does not make it cmMenu.
      if (event.KeyCode == kbF10) {
        ClearEvent(event);
        Activate(Step(nullptr, 1), false, nullptr);
        break;
      }
      // A key of an item (this also covers an Alt letter of a command item on the bar).
      TMenuItem* p = HotKey(event.KeyCode);
      if (!p) {
        char c = GetAltChar(event.KeyCode);
        TMenuItem* q = c ? FindItem(c) : nullptr;
        if (q && !IsDisabled(q) && !q->SubMenu && q->Command) p = q;
      }
      if (p) {
        // The key is rewritten in place and not cleared, so whoever handles the event next sees a
        // command.
        event.What = evCommand;
        event.Command = p->Command;
        event.InfoPtr = nullptr;
      }
      break;
    }
    case evCommand:
      if (event.Command == cmMenu) {
        ClearEvent(event);
        Activate(Step(nullptr, 1), false, nullptr);
      }
      break;
  }
}

// One loop serves the bar and the boxes. The bar keeps a box open for its current item
// while KeepOpen holds (so Left/Right carry the open box along); a box opens a nested box
// only on request. A box runs in a nested ExecView and ends with ExitMode telling the menu
// that opened it what to do next; events that belong to an enclosing menu (Left/Right,
// Alt letters the box lacks, the mouse over the bar) travel back in PassOn.
uint16_t TMenuView::Execute() {
  KeepOpen = OpenAtStart;
  // Holds for one run only: an Alt letter opens its box before any event is read, and the next run
  // starts afresh.
  OpenAtStart = false;
  ExitMode = meBack;
  Chosen = 0;
  Ending = false;
  DrawView();
  while (!Ending) {
    TEvent e;
    bool passed = false;  // e comes back from the box that was open
    // KeepOpen stays set while Left or Right moves the bar onto a plain or disabled item. No box
    // opens there and events are read as usual, but the next enabled item with a submenu opens its
    // box again.
    if (KeepOpen && Current && Current->SubMenu && !IsDisabled(Current) && Owner) {
      switch (RunSubMenu(e)) {
        case boxEnded:
          Ending = true;
          continue;
        case boxBack:
          continue;
        case boxPassedOn:
          // The event is handled below as if this menu had read it, with Current still on the item
          // whose box has closed; that is how Right gets from one open box to the next.
          passed = true;
          break;
      }
    }
    if (!passed) NextEvent(e);
    if (e.What & evMouse)
      HandleMouse(e);
    else if (e.What == evKeyDown)
      HandleKey(e, passed);
    else if (e.What == evCommand)
      HandleCommand(e);
  }
  if (Chosen != 0) ExitMode = meChosen;
  // The bar stays on the screen after its run and so has to lose its highlight; a box is deleted
  // by RunSubMenu.
  if (Horizontal) {
    Current = nullptr;
    DrawView();
  }
  return Chosen;
}

TMenuView::TBoxEnd TMenuView::RunSubMenu(TEvent& back) {
  TMenuView* box = NewSubView(SubMenuBounds(Current), Current->SubMenu, this);
  uint16_t command = Owner->ExecView(box);
  // Both answers must be read before the box is deleted. The command alone is not enough, since 0
  // stands for going back, closing everything and passing an event on.
  TMenuExit how = box->ExitMode;
  back = box->PassOn;
  delete box;
  // A box opens a nested box once per request; if this stayed set, the loop would open it again on
  // its next turn.
  if (!Horizontal) KeepOpen = false;
  if (command != 0) {
    // Each enclosing Execute returns this in its turn, which closes the whole chain.
    Chosen = command;
    return boxEnded;
  }
  if (how == meCloseAll) {
    ExitMode = meCloseAll;
    return boxEnded;
  }
  if (how == meBack) {
    // Esc in a box goes back one level and leaves the item highlighted. Without this the bar would
    // open the same box again at once.
    KeepOpen = false;
    return boxBack;
  }
  return boxPassedOn;
}

void TMenuView::NextEvent(TEvent& e) {
  if (HasPending) {
    e = Pending;
    HasPending = false;
  } else {
    GetEvent(e);
  }
}

void TMenuView::End(TMenuExit how) {
  ExitMode = how;
  Ending = true;
}

void TMenuView::EndWith(const TEvent& e) {
  PassOn = e;
  End(mePassOn);
}

// A disabled item is ignored and the menu stays open. For a submenu, KeepOpen makes Execute open
// the box of Current on its next turn.
void TMenuView::Choose(TMenuItem* p) {
  if (!p || IsDisabled(p)) return;
  if (p->SubMenu) {
    KeepOpen = true;
  } else if (p->Command != 0) {
    Chosen = p->Command;
    Ending = true;
  }
}

void TMenuView::HandleMouse(const TEvent& e) {
  // With no button held the mouse merely passes over, and the highlight set by the keyboard stays.
  if ((e.What & (evMouseMove | evMouseAuto)) && e.Mouse.Buttons == 0) return;
  if (MouseInView(e.Mouse.Where)) {
    TMenuItem* p = ItemAt(MakeLocal(e.Mouse.Where));
    Highlight(p);
    if (Horizontal) {
      // Pressing or dragging onto an enabled submenu name opens its box; a plain item, a disabled
      // one or a gap opens none.
      KeepOpen = p && p->SubMenu && !IsDisabled(p);
      if (e.What == evMouseUp) {
        // Released on a menu name: the box stays open for the keyboard.
        if (!p)
          End(meBack);
        else if (!p->SubMenu)
          Choose(p);
      }
    } else if (e.What == evMouseUp) {
      // Only the release chooses; a press or drag just moves the highlight. On the frame or a
      // separator p is null and Choose does nothing.
      Choose(p);
    }
    return;
  }
  TMenuView* over = nullptr;
  for (TMenuView* m = ParentMenu; m && !over; m = m->ParentMenu) {
    if (m->MouseInView(e.Mouse.Where)) over = m;
  }
  if (over) {
    // On the item that opened this box the box stays; elsewhere that menu takes over.
    bool onOpener = over == ParentMenu && ParentMenu->Current &&
                    ParentMenu->ItemAt(ParentMenu->MakeLocal(e.Mouse.Where)) == ParentMenu->Current;
    // The event climbs one level at a time: the menu that opened this box gets it from RunSubMenu
    // and judges it anew in its own HandleMouse.
    if (!onOpener) EndWith(e);
  } else if (e.What & (evMouseDown | evMouseUp)) {
    // A press or release outside the whole chain closes it, while a drag outside only clears the
    // highlight of a box.
    End(meCloseAll);
  } else if (!Horizontal) {
    Highlight(nullptr);
  }
}

void TMenuView::HandleKey(const TEvent& e, bool passed) {
  uint16_t k = e.KeyCode;
  switch (k) {
    case kbUp:
    case kbDown:
      if (!Horizontal)
        Highlight(Step(Current, k == kbDown ? 1 : -1));
      else if (k == kbDown)
        Choose(Current ? Current : Step(nullptr, 1));
      break;
    case kbLeft:
    case kbRight:
      // `passed` marks a key that a nested box has given back. Without that test, Right returned
      // to a box would open the same nested box again instead of climbing to the bar. Left in a
      // nested box closes just that box; in a box opened from the bar it goes up and moves the bar
      // to the previous item.
      if (Horizontal) {
        Highlight(Step(Current, k == kbRight ? 1 : -1));
      } else if (!passed && k == kbRight && Current && Current->SubMenu) {
        Choose(Current);
      } else if (!passed && k == kbLeft && ParentMenu && !ParentMenu->Horizontal) {
        End(meBack);
      } else if (ParentMenu) {
        EndWith(e);
      }
      break;
    case kbHome:
      Highlight(Step(nullptr, 1));
      break;
    case kbEnd:
      Highlight(Step(nullptr, -1));
      break;
    case kbEnter:
      Choose(Current);
      break;
    case kbEsc:
      End(meBack);
      break;
    case kbF10:
      End(meCloseAll);
      break;
    default: {
      char alt = GetAltChar(k);
      unsigned char c = e.CharCode();
      // While a menu is open a plain letter or digit works like its Alt form; for other keys ch is
      // 0 and no item is looked up.
      char ch = alt ? alt : (std::isalnum(c) ? static_cast<char>(std::toupper(c)) : 0);
      if (TMenuItem* p = ch ? FindItem(ch) : nullptr) {
        Highlight(p);
        Choose(p);
      } else if (alt && ParentMenu) {
        EndWith(e);
      } else if (TMenuItem* h = TopMenu()->HotKey(k)) {
        // The search starts at the top menu, so the key of an item works even when the box that
        // holds it is not open.
        Chosen = h->Command;
        Ending = true;
      }
      break;
    }
  }
}

void TMenuView::HandleCommand(const TEvent& e) {
  // A command from elsewhere (a status key, say) ends the menu and then takes effect;
  // cmMenu (F10 again) only ends it.
  if (e.Command != cmMenu) PutEvent(e);
  End(meCloseAll);
}

// ---- TMenuBar --------------------------------------------------------------------------------

TMenuBar::TMenuBar(const TRect& bounds, TMenu* aMenu) : TMenuView(bounds, aMenu, nullptr) {
  Horizontal = true;
  GrowMode = gfGrowHiX;
  // Lets the bar see keys ahead of the focused view, so that item keys and Alt letters work
  // wherever the focus is.
  Options |= ofPreProcess;
}

TMenuBar::~TMenuBar() {
  // The bar frees the entire menu tree; the boxes it opens show parts of that same tree.
  delete Menu;
}

// The bar's items from column 1 on, as far as they go.
template <class Found>
TMenuItem* TMenuBar::LayOut(Found found) {
  auto name = [](const TMenuItem* p) -> std::string_view { return p->Name; };
  return LayOutItems(Menu ? Menu->Items : nullptr, 1, std::numeric_limits<int>::max(), name, found);
}

void TMenuBar::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, U' ', MapColor(1), Size.X);
  LayOut([&](TMenuItem* p, int from, int to) {
    uint16_t colors = ItemColors(this, p, p == Current);
    // The coloured stretch is also the one GetItemRect reports for the mouse. The name starts one
    // cell into it.
    b.MoveChar(from, U' ', static_cast<uint8_t>(colors & 0xFF), to - from);
    b.MoveCStr(from + 1, p->Name, colors);
    return false;
  });
  WriteLine(0, 0, Size.X, 1, b);
}

TRect TMenuBar::GetItemRect(TMenuItem* item) {
  TRect r(0, 0, 0, 0);
  LayOut([&](TMenuItem* p, int from, int to) {
    if (p == item) r = TRect(from, 0, to, 1);
    return p == item;
  });
  return r;
}

// ---- TMenuBox --------------------------------------------------------------------------------

TMenuBox::TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParent)
    : TMenuView(bounds, aMenu, aParent) {
  State |= sfShadow;
  // NewMenu makes the first item the default, which may be a separator; the first real item is
  // taken then. A menu with separators alone leaves Current null.
  if (Menu) Current = Menu->Default && !IsLine(Menu->Default) ? Menu->Default : Step(nullptr, 1);
}

TPoint TMenuBox::SizeFor(const TMenu* menu) {
  // Two rows go to the borders and one to each item; four columns go to the frame and a blank on
  // either side. A name of 4 columns with a parameter of 2 needs 4 + 2 + 2 = 8, so the box is 12
  // wide: the name covers columns 2 to 5 and the parameter 8 to 9.
  int w = 0, h = 2;
  for (const TMenuItem* p = menu ? menu->Items : nullptr; p; p = p->Next) {
    ++h;
    if (IsLine(p)) continue;
    int len = CStrLen(p->Name);
    if (p->SubMenu)
      len += 2;
    else if (!p->Param.empty())
      len += 2 + CStrLen(p->Param);
    w = std::max(w, len);
  }
  return TPoint{static_cast<int16_t>(w + 4), static_cast<int16_t>(h)};
}

void TMenuBox::Draw() {
  int w = Size.X, h = Size.Y;
  if (w <= 0 || h <= 0) return;
  uint8_t frame = MapColor(1);
  TDrawBuffer b;
  auto border = [&](int y, char32_t left, char32_t fill, char32_t right) {
    b.MoveChar(0, fill, frame, w);
    b.PutChar(0, left);
    b.PutChar(w - 1, right);
    WriteLine(0, y, w, 1, b);
  };
  border(0, U'┌', U'─', U'┐');
  int y = 1;
  // SubMenuBounds may have cut the box down; items that do not fit are left out, and the last row
  // is kept for the border.
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p && y < h - 1; p = p->Next, ++y) {
    if (IsLine(p)) {
      border(y, U'├', U'─', U'┤');
      continue;
    }
    uint16_t colors = ItemColors(this, p, p == Current);
    uint8_t plain = static_cast<uint8_t>(colors & 0xFF);
    b.MoveChar(0, U' ', plain, w);
    b.MoveChar(0, U'│', frame, 1);
    b.MoveChar(w - 1, U'│', frame, 1);
    // SubMenuBounds relies on column 2: for a bar item from column 10 the name stands at 11, and
    // the box opens at 9 unless it has to be shifted.
    b.MoveCStr(2, p->Name, colors);
    if (p->SubMenu)
      b.PutChar(w - 3, U'►');
    else if (!p->Param.empty())
      b.MoveStr(w - 2 - CStrLen(p->Param), p->Param, plain);
    WriteLine(0, y, w, 1, b);
  }
  if (h > 1) border(h - 1, U'└', U'─', U'┘');
}

TRect TMenuBox::GetItemRect(TMenuItem* item) {
  int y = 1;
  // Rows must be counted as in Draw, separators included, or the mouse would hit the wrong item.
  // Items cut off in Draw still get a rectangle, below the box.
  for (TMenuItem* p = Menu ? Menu->Items : nullptr; p; p = p->Next, ++y) {
    if (p == item) return TRect(1, y, Size.X - 1, y + 1);
  }
  return TRect(0, 0, 0, 0);
}
