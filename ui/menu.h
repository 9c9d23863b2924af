// Menus: the menu tree (TMenu, TMenuItem and the New* builders), the menu bar on the top
// line and the drop-down boxes it opens.
#pragma once

#include <string>

#include "ui/view.h"

struct TMenu;

// One entry of a menu: a command item, a submenu, or (empty Name) a separator line.
struct TMenuItem {
  ~TMenuItem();  // frees SubMenu

  TMenuItem* Next = nullptr;
  std::string Name;      // with a `~x~` hot letter; empty for a separator line
  uint16_t Command = 0;  // 0 for a submenu or a separator
  bool Disabled = false;
  uint16_t KeyCode = 0;  // a key that chooses the item from anywhere, or 0
  uint16_t HelpCtx = 0;
  std::string Param;  // the key text shown at the right of the item ("Alt+X")
  TMenu* SubMenu = nullptr;
};

// A list of items; frees them.
struct TMenu {
  ~TMenu();

  TMenuItem* Items = nullptr;
  TMenuItem* Default = nullptr;
};

TMenuItem* NewItem(std::string_view name, std::string_view param, uint16_t keyCode,
                   uint16_t command, uint16_t helpCtx, TMenuItem* next = nullptr);
TMenuItem* NewLine(TMenuItem* next = nullptr);
TMenuItem* NewSubMenu(std::string_view name, uint16_t helpCtx, TMenu* subMenu,
                      TMenuItem* next = nullptr);
TMenu* NewMenu(TMenuItem* items);

// The common part of the menu bar and the menu boxes: the modal menu loop.
class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent);

  // Runs the menu modally; returns the command of the chosen item, or 0 when none was chosen.
  uint16_t Execute() override;
  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  // The rectangle of an item, in this view's coordinates.
  virtual TRect GetItemRect(TMenuItem* item);
  // Creates the box for a submenu.
  virtual TMenuView* NewSubView(const TRect& bounds, TMenu* aMenu, TMenuView* aParent);

  // The item whose hot letter is `ch` (upper-cased), or nullptr.
  TMenuItem* FindItem(char ch);
  // The enabled command item anywhere in the tree whose KeyCode is `keyCode`, or nullptr.
  TMenuItem* HotKey(uint16_t keyCode);

  TMenuView* ParentMenu;
  TMenu* Menu;
  TMenuItem* Current = nullptr;

 protected:
  // How a box's Execute ended without a choice, for the menu that opened it.
  enum TMenuExit : uint8_t {
    meChosen,    // an item was chosen (or a command arrived): every menu closes
    meBack,      // Esc: the menu that opened the box goes on
    mePassOn,    // PassOn belongs to an enclosing menu (a key it handles, the mouse over it)
    meCloseAll,  // a click outside, F10 or cmMenu: every menu closes, nothing chosen
  };

  // Runs this menu modally in its owner with `item` highlighted (its box opened at once
  // when `open`), handling `first` before any other event; then sends the chosen command.
  void Activate(TMenuItem* item, bool open, const TEvent* first);
  // Makes p the highlighted item, redrawing the view when that changes it.
  void Highlight(TMenuItem* p);
  // The item (not a separator line) whose rectangle holds the local point, or nullptr.
  TMenuItem* ItemAt(TPoint local);
  // The next item (dir > 0) or the previous one, separators skipped, wrapping around;
  // from nullptr the first or the last.
  TMenuItem* Step(TMenuItem* p, int dir);
  // The menu view at the root of this chain of open menus.
  TMenuView* TopMenu();
  // Where the box of `item`'s submenu goes, in the owner's coordinates, kept on the screen.
  TRect SubMenuBounds(TMenuItem* item);

  bool Horizontal = false;  // items side by side (the bar) rather than one per row
  bool OpenAtStart = false;
  TEvent Pending;  // handled by Execute before it reads events, when HasPending
  bool HasPending = false;
  TMenuExit ExitMode = meBack;
  TEvent PassOn;

 private:
  // How the box opened by RunSubMenu ended, for the loop in Execute.
  enum TBoxEnd : uint8_t {
    boxEnded,     // this menu ends too (a choice, or every menu closes)
    boxBack,      // Esc in the box: this menu goes on
    boxPassedOn,  // the box handed back an event for this menu
  };

  // The steps of Execute. RunSubMenu opens the box of Current and runs it; the handlers act
  // on one event each and may end the loop.
  TBoxEnd RunSubMenu(TEvent& back);
  void NextEvent(TEvent& e);
  void HandleMouse(const TEvent& e);
  // `passed`: the key came back from a box, so it is not taken as a request to open or leave
  // one.
  void HandleKey(const TEvent& e, bool passed);
  void HandleCommand(const TEvent& e);
  // Chooses p: opens its box, or ends the loop with its command.
  void Choose(TMenuItem* p);
  // Ends the loop without a choice.
  void End(TMenuExit how);
  // Ends the loop, handing e to the menu that opened this one.
  void EndWith(const TEvent& e);

  // The state of a running Execute.
  bool KeepOpen = false;  // the box of Current is (to be) open
  bool Ending = false;
  uint16_t Chosen = 0;  // the command chosen, or 0
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu* aMenu);
  // Frees the menu tree.
  ~TMenuBar() override;

  void Draw() override;
  TRect GetItemRect(TMenuItem* item) override;

 private:
  // Lays the items out side by side: found(item, from, to) with each item's columns.
  template <class Found>
  TMenuItem* LayOut(Found found);
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, TMenu* aMenu, TMenuView* aParent);

  void Draw() override;
  TRect GetItemRect(TMenuItem* item) override;

  // Width and height of the box for `menu`: the frame, a blank margin on either side of the
  // longest name with its key text (or submenu mark), one row per item.
  static TPoint SizeFor(const TMenu* menu);
};
