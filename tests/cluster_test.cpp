#include "ui/cluster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/scenario.h"
#include "ui/button.h"
#include "ui/group.h"
#include "ui/window.h"

namespace {

// Grey dialog attributes: cluster normal, selected and shortcut.
constexpr uint8_t kNormal = 0x30;
constexpr uint8_t kSelected = 0x3F;
constexpr uint8_t kShortcut = 0x3E;

TSItem* SizeItems() {
  return NewSItem("~3~x3", NewSItem("~4~x4", NewSItem("~5~x5", nullptr)));
}

TSItem* OptionItems() {
  return NewSItem("Spel moet ~u~itkomen",
                  NewSItem("Aantal ~s~tappen tonen", NewSItem("Speel~t~ijd tonen", nullptr)));
}

TEvent Key(uint16_t code) {
  return TEvent::Key(code);
}

// Hands an event to the cluster as its owner would in `phase`.
bool Deliver(TCluster& c, uint16_t code, TPhase phase = phFocused) {
  c.Owner->Phase = phase;
  TEvent e = Key(code);
  c.HandleEvent(e);
  c.Owner->Phase = phFocused;
  return e.What == evNothing;
}

// A focused group holding radio buttons (current) and check boxes, as a dialog would.
struct Clusters : ::testing::Test {
  Clusters() {
    group.SetState(sfSelected | sfFocused, true);
    group.Insert(radio);
    group.Insert(check);
    radio->Select();
  }
  TGroup group{TRect(0, 0, 40, 10)};
  TRadioButtons* radio = new TRadioButtons(TRect(1, 1, 20, 4), SizeItems());
  TCheckBoxes* check = new TCheckBoxes(TRect(1, 5, 30, 8), OptionItems());
};

TEST(Cluster, TakesTheItemList) {
  TRadioButtons r(TRect(0, 0, 10, 3), SizeItems());
  EXPECT_EQ(r.Strings, (std::vector<std::string>{"~3~x3", "~4~x4", "~5~x5"}));
  EXPECT_EQ(r.DataSize(), 2u);
  EXPECT_EQ(r.Options & (ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess),
            ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess);
  TCheckBoxes empty(TRect(0, 0, 10, 3), nullptr);
  EXPECT_EQ(empty.ItemCount(), 0);
}

TEST_F(Clusters, ArrowsMoveTheCursorAndWrap) {
  struct Case {
    std::vector<uint16_t> keys;
    int sel;
  } cases[] = {
      {{kbDown}, 1},       {{kbDown, kbDown}, 2},   {{kbDown, kbDown, kbDown}, 0},
      {{kbUp}, 2},         {{kbRight, kbRight}, 2}, {{kbLeft}, 2},
      {{kbDown, kbUp}, 0}, {{kbUp, kbUp, kbUp}, 0},
  };
  for (const auto& c : cases) {
    uint16_t zero = 0;
    radio->SetData(&zero);
    check->SetData(&zero);
    check->Sel = 0;
    for (uint16_t k : c.keys) EXPECT_TRUE(Deliver(*radio, k));
    // The mark of radio buttons follows the cursor.
    EXPECT_EQ(radio->Sel, c.sel);
    EXPECT_EQ(radio->Value, c.sel);

    check->Select();
    for (uint16_t k : c.keys) EXPECT_TRUE(Deliver(*check, k));
    // Check boxes only move the cursor.
    EXPECT_EQ(check->Sel, c.sel);
    EXPECT_EQ(check->Value, 0);
    radio->Select();
  }
}

TEST_F(Clusters, SpaceMarksOrToggles) {
  check->Select();
  EXPECT_TRUE(Deliver(*check, kbDown));
  EXPECT_TRUE(Deliver(*check, kbSpace));
  EXPECT_EQ(check->Value, 0b010);
  EXPECT_TRUE(Deliver(*check, kbDown));
  EXPECT_TRUE(Deliver(*check, kbSpace));
  EXPECT_EQ(check->Value, 0b110);
  EXPECT_TRUE(Deliver(*check, kbUp));
  EXPECT_TRUE(Deliver(*check, kbSpace));
  EXPECT_EQ(check->Value, 0b100);

  // A value that marks no item leaves the cursor where it is; Space marks the cursor item.
  radio->Select();
  radio->Sel = 1;
  uint16_t none = 7;
  radio->SetData(&none);
  EXPECT_EQ(radio->Sel, 1);
  EXPECT_FALSE(radio->Mark(1));
  EXPECT_TRUE(Deliver(*radio, kbSpace));
  EXPECT_EQ(radio->Value, 1);
}

TEST_F(Clusters, KeysOfAnUnfocusedClusterPassOn) {
  for (uint16_t k : {kbDown, kbUp, kbSpace}) EXPECT_FALSE(Deliver(*check, k));
  EXPECT_EQ(check->Sel, 0);
  EXPECT_EQ(check->Value, 0);
  // Plain letters only in the post-process phase.
  EXPECT_FALSE(Deliver(*check, 's', phPreProcess));
  EXPECT_FALSE(Deliver(*check, 's', phFocused));
  EXPECT_EQ(check->Value, 0);
  EXPECT_EQ(group.Current, radio);
}

TEST_F(Clusters, HotLetters) {
  struct Case {
    uint16_t key;
    TPhase phase;
    bool checkTakes;  // false: the radio buttons take it
    int sel;
    uint16_t value;
  } cases[] = {
      // Alt works in any phase, also for the cluster that is not focused.
      {kbAltS, phPreProcess, true, 1, 0b010},
      {kbAltT, phPreProcess, true, 2, 0b110},
      {kbAltT, phPostProcess, true, 2, 0b010},
      {kbAlt5, phPreProcess, false, 2, 2},
      // A plain letter of the focused cluster, in upper or lower case.
      {'4', phFocused, false, 1, 1},
      {'U', phPostProcess, true, 0, 0b011},
      {'u', phPostProcess, true, 0, 0b010},
  };
  for (const auto& c : cases) {
    TCluster* taker = c.checkTakes ? static_cast<TCluster*>(check) : radio;
    EXPECT_TRUE(Deliver(*taker, c.key, c.phase)) << c.key;
    EXPECT_EQ(group.Current, taker) << c.key;
    EXPECT_EQ(taker->Sel, c.sel) << c.key;
    EXPECT_EQ(taker->Value, c.value) << c.key;
  }
  // A letter that no item has, or one given to a cluster that does not have it.
  EXPECT_FALSE(Deliver(*check, 'q', phPostProcess));
  EXPECT_FALSE(Deliver(*radio, kbAltU, phPreProcess));
}

TEST_F(Clusters, HotLetterThroughTheGroupPhases) {
  // The radio buttons have the focus; 't' belongs to the check boxes, which get it after
  // the focused view passed it on.
  TEvent e = Key('t');
  group.HandleEvent(e);
  EXPECT_EQ(e.What, evNothing);
  EXPECT_EQ(group.Current, check);
  EXPECT_EQ(check->Value, 0b100);
  EXPECT_EQ(radio->Value, 0);
}

TEST_F(Clusters, DataRoundTrip) {
  struct Record {
    uint16_t size;
    uint16_t options;
  };
  EXPECT_EQ(group.DataSize(), sizeof(Record));
  for (Record in : {Record{0, 0}, Record{2, 0b101}, Record{1, 0xFFFF}}) {
    group.SetData(&in);
    EXPECT_EQ(radio->Sel, in.size);
    Record out{99, 99};
    group.GetData(&out);
    EXPECT_EQ(out.size, in.size);
    EXPECT_EQ(out.options, in.options);
  }
  // Bits without an item survive a toggle.
  Record in{0, 0xFFF8};
  group.SetData(&in);
  check->Press(1);
  Record out{};
  group.GetData(&out);
  EXPECT_EQ(out.options, 0xFFFA);
}

// ---- Inside a running dialog ----------------------------------------------------------------

class TestApp : public TApplication {
 public:
  TestApp() { InitApplication(); }
};

struct Record {
  uint16_t size;
  uint16_t options;
};

// Dialog at desktop (10, 3): screen rows 4..15. Radio buttons on screen rows 6..8, check boxes
// on rows 10..12, both from column 13.
struct ClusterDialog : ::testing::Test {
  void Open(Record initial) {
    data = initial;
    s.Start([] { return new TestApp; });
    s.OnProgram([this] {
      auto* d = new TDialog(TRect(10, 3, 50, 15), "Keuze");
      d->Insert(new TRadioButtons(TRect(3, 2, 25, 5), SizeItems()));
      d->Insert(new TCheckBoxes(TRect(3, 6, 29, 9), OptionItems()));
      d->Insert(new TButton(TRect(30, 2, 38, 4), "O~K~", cmOK, bfDefault));
      d->SelectNext(false);
      result = Application->ExecuteDialog(d, &data);
    });
  }
  std::string Item(int row) { return s.Text(13, row, 26); }
  Scenario s;
  Record data{};
  uint16_t result = 0;
};

TEST_F(ClusterDialog, DrawsItemsWithMarksAndCursor) {
  Open({1, 0b101});
  EXPECT_EQ(Item(6), " ( ) 3x3                  ");
  EXPECT_EQ(Item(7), " (•) 4x4                  ");
  EXPECT_EQ(Item(8), " ( ) 5x5                  ");
  EXPECT_EQ(Item(10), " [X] Spel moet uitkomen   ");
  EXPECT_EQ(Item(11), " [ ] Aantal stappen tonen ");
  EXPECT_EQ(Item(12), " [X] Speeltijd tonen      ");
  // The radio buttons have the focus, their cursor on the marked item: that row alone is
  // in the selected colour, hot letters in the shortcut colour.
  EXPECT_EQ(s.Attr(14, 7), kSelected);
  EXPECT_EQ(s.Attr(20, 7), kSelected);
  EXPECT_EQ(s.Attr(18, 7), kShortcut);
  EXPECT_EQ(s.Attr(14, 6), kNormal);
  EXPECT_EQ(s.Attr(18, 6), kShortcut);
  EXPECT_EQ(s.Attr(14, 10), kNormal);
  EXPECT_EQ(s.Attr(28, 10), kShortcut);  // the u of "uitkomen"

  // Tab: the check boxes take the focus and show their cursor on the first item.
  s.Key(kbTab);
  EXPECT_EQ(s.Attr(14, 7), kNormal);
  EXPECT_EQ(s.Attr(14, 10), kSelected);
  EXPECT_EQ(s.Attr(14, 11), kNormal);
  s.Key(kbDown);
  EXPECT_EQ(s.Attr(14, 10), kNormal);
  EXPECT_EQ(s.Attr(14, 11), kSelected);
}

TEST_F(ClusterDialog, KeysChangeTheRecord) {
  Open({1, 0b101});
  s.Key(kbDown);
  EXPECT_EQ(Item(8), " (•) 5x5                  ");
  EXPECT_EQ(Item(7), " ( ) 4x4                  ");
  s.Key(kbTab);
  s.Key(kbSpace);
  EXPECT_EQ(Item(10), " [ ] Spel moet uitkomen   ");
  s.Key('s');  // plain hot letter of the focused check boxes
  EXPECT_EQ(Item(11), " [X] Aantal stappen tonen ");
  s.Key(kbAlt3);  // back to the radio buttons
  EXPECT_EQ(Item(6), " (•) 3x3                  ");
  EXPECT_EQ(s.Attr(14, 6), kSelected);
  EXPECT_EQ(s.Attr(14, 11), kNormal);
  s.Key(kbEnter);
  EXPECT_EQ(result, cmOK);
  EXPECT_EQ(data.size, 0);
  EXPECT_EQ(data.options, 0b110);
}

TEST_F(ClusterDialog, ClickFocusesAndToggles) {
  Open({0, 0});
  s.Click(20, 11);
  EXPECT_EQ(Item(11), " [X] Aantal stappen tonen ");
  EXPECT_EQ(s.Attr(14, 11), kSelected);
  EXPECT_EQ(s.Attr(14, 6), kNormal);
  // Released outside the items: focus moves, nothing is marked.
  s.MouseDown(14, 8);
  s.MouseUp(45, 8);
  EXPECT_EQ(Item(8), " ( ) 5x5                  ");
  EXPECT_EQ(Item(6), " (•) 3x3                  ");
  EXPECT_EQ(s.Attr(14, 6), kSelected);
  // Pressed on one item, released on another: the item under the release counts.
  s.MouseDown(14, 6);
  s.MouseMove(14, 7);
  s.MouseUp(14, 8);
  EXPECT_EQ(Item(8), " (•) 5x5                  ");
  EXPECT_EQ(s.Attr(14, 8), kSelected);
  s.Key(kbEnter);
  EXPECT_EQ(result, cmOK);
  EXPECT_EQ(data.size, 2);
  EXPECT_EQ(data.options, 0b010);
}

}  // namespace
