// Clusters: a column of items, one per row, that exchange one 16-bit value with a data record.
// TRadioButtons marks exactly one item (Value is its index); TCheckBoxes marks any set of them
// (bit i of Value is item i).
//
// Look: each row is " ( ) Text" / " (•) Text" (radio buttons) or " [ ] Text" / " [X] Text"
// (check boxes), in the normal colour with the `~x~` hot letter in the shortcut colour.
// While the cluster has the focus, the cursor item's whole row is drawn in the selected
// colour (its hot letter in the selected-shortcut colour); that row stands in for the
// terminal cursor, which is hidden. A disabled cluster is drawn in the disabled colour.
//
// Keys: while focused, Up/Left and Down/Right move the cursor item, wrapping (radio buttons
// mark the item the cursor reaches), and Space marks or toggles the cursor item. A hot letter
// with Alt, or alone while the cluster is focused or in the owner's post-process phase,
// focuses the cluster, moves the cursor to that item and marks or toggles it. A mouse press
// focuses the cluster; the item under the mouse when the button is released is marked or
// toggled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view.h"

// One item text in a list built with NewSItem; a cluster takes the whole list and frees it.
struct TSItem {
  std::string Value;
  TSItem* Next = nullptr;
};

// A new list node holding `aString` in front of `aNext`.
TSItem* NewSItem(std::string_view aString, TSItem* aNext);

// Palette CCluster: 1 normal, 2 selected (focused), 3 shortcut, 4 selected shortcut,
// 5 disabled.
class TCluster : public TView {
 public:
  // Takes ownership of the list `aStrings` (which may be null) and frees its nodes.
  TCluster(const TRect& bounds, TSItem* aStrings);

  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  void SetState(uint16_t aState, bool enable) override;
  // One 16-bit word (uint16_t): the cluster's Value.
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;

  // Whether `item` is marked.
  virtual bool Mark(int item) = 0;
  // The effect of Space, a hot letter or a click on `item`.
  virtual void Press(int item) = 0;
  // Called when the cursor has moved to `item` by an arrow key.
  virtual void MovedTo(int item);

  int ItemCount() const { return static_cast<int>(Strings.size()); }
  // The item at a local point, or -1.
  int FindSel(TPoint local) const;

  uint16_t Value = 0;
  // The cursor item.
  int Sel = 0;
  std::vector<std::string> Strings;

 protected:
  // Draws the rows: `icon` (e.g. " ( ) ") with `marker` in its third column when the item is
  // marked, then the item text.
  void DrawBox(std::string_view icon, std::string_view marker);

 private:
  // Moves the cursor to `item`, focuses the cluster and presses the item.
  void PressItem(int item);
};

class TRadioButtons : public TCluster {
 public:
  using TCluster::TCluster;

  void Draw() override;
  // Also puts the cursor on the marked item.
  void SetData(const void* rec) override;
  bool Mark(int item) override;
  void Press(int item) override;
  void MovedTo(int item) override;
};

class TCheckBoxes : public TCluster {
 public:
  using TCluster::TCluster;

  void Draw() override;
  bool Mark(int item) override;
  void Press(int item) override;
};
