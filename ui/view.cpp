/*
 * Implements the base behaviour of a tree of views that draw into one shared screen buffer.
 * DrawView calls Draw when the view is exposed and drawing is not locked; Draw fills a
 * TDrawBuffer, with colours resolved by MapColor through the palettes up the Owner chain, and
 * WriteCells clips the result into gScreen. Positions are relative to the owner, so drawing and
 * mouse handling add or subtract origins on the way up. Events reach HandleEvent, and ClearEvent
 * marks one as used and records which view took it.
 */
#include "ui/view.h"

#include <algorithm>
#include <bitset>

#include "ui/group.h"
#include "ui/text.h"
#include "ui/view_internal.h"

namespace {

TScreenBuffer gScreen;

}  // namespace

TViewShared gViews;

TScreenBuffer& ScreenBuffer() {
  return gScreen;
}

// ---- TDrawBuffer ----------------------------------------------------------------------------

void TDrawBuffer::MoveChar(int indent, char32_t c, uint8_t attr, int count) {
  // A negative indent drops the cells left of the buffer: indent -3 with count 5 becomes indent 0
  // with count 2.
  if (indent < 0) {
    count += indent;
    indent = 0;
  }
  int end = std::min(kMaxViewWidth, indent + std::max(count, 0));
  for (int i = indent; i < end; ++i) {
    // Zero means leave alone: a c of 0 only recolours the cells, an attr of 0 only replaces their
    // characters.
    if (c != 0) Data[i].Ch = c;
    if (attr != 0) Data[i].Attr = attr;
  }
}

int TDrawBuffer::MoveStr(int indent, std::string_view s, uint8_t attr) {
  int col = indent;
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextCodePoint(s, i);
    if (col >= 0 && col < kMaxViewWidth) {
      Data[col].Ch = c;
      if (attr != 0) Data[col].Attr = attr;
    }
    ++col;
  }
  return col - indent;
}

int TDrawBuffer::MoveCStr(int indent, std::string_view s, uint16_t attrs) {
  int col = indent;
  bool hot = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = NextCodePoint(s, i);
    if (c == U'~') {
      // Each `~` switches between the low byte of attrs for plain text and the high byte for
      // marked text. It takes no column, which agrees with CStrLen.
      hot = !hot;
      continue;
    }
    if (col >= 0 && col < kMaxViewWidth) {
      Data[col].Ch = c;
      uint8_t attr = static_cast<uint8_t>(hot ? attrs >> 8 : attrs & 0xFF);
      if (attr != 0) Data[col].Attr = attr;
    }
    ++col;
  }
  return col - indent;
}

void TDrawBuffer::PutChar(int indent, char32_t c) {
  if (indent >= 0 && indent < kMaxViewWidth) Data[indent].Ch = c;
}

void TDrawBuffer::PutAttribute(int indent, uint8_t attr) {
  if (indent >= 0 && indent < kMaxViewWidth) Data[indent].Attr = attr;
}

// ---- TView ----------------------------------------------------------------------------------

namespace {

// A set bit means disabled, so with the bitset zeroed at start every command begins enabled; 65536
// bits cover each uint16_t value without a range check.
std::bitset<65536> gDisabledCommands;

}  // namespace

bool TView::CommandEnabled(uint16_t command) {
  return !gDisabledCommands[command];
}

void TView::SetCommandEnabled(uint16_t command, bool enabled) {
  gDisabledCommands[command] = !enabled;
}

void TView::EnableAllCommands() {
  gDisabledCommands.reset();
}

TView::TView(const TRect& bounds) {
  SetBounds(bounds);
}

TView::~TView() {
  if (Owner) Owner->Delete(this);
  if (gViews.TopView == this) gViews.TopView = nullptr;
}

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, U' ', MapColor(1), Size.X);
  WriteLine(0, 0, Size.X, Size.Y, b);
}

void TView::HandleEvent(TEvent& event) {
  // A click on a selectable view that is not yet selected focuses it; unless the view asks
  // for the first click too, the click is used up by that.
  if (event.What == evMouseDown && !(State & (sfSelected | sfDisabled)) &&
      (Options & ofSelectable)) {
    if (!Focus() || !(Options & ofFirstClick)) ClearEvent(event);
  }
}

TPalette TView::GetPalette() const {
  return {};
}

void TView::SetState(uint16_t aState, bool enable) {
  uint16_t old = State;
  if (enable)
    State |= aState;
  else
    State &= ~aState;
  if (State == old || !Owner) return;
  if (aState & sfVisible) {
    if (enable && (State & sfShadow) && Owner->Exposed()) {
      // Drawing what lies behind the shadow casts it, and draws the view itself in front.
      Owner->DrawSubViews(GetShadowBounds());
    } else if (enable) {
      DrawView();
    } else if (Owner->Exposed()) {
      // The visible bit is already off, so WriteCells no longer counts this view as cover, and the
      // area of the view and its shadow is redrawn from what lies behind.
      Owner->DrawSubViews(GetShadowBounds());
    }
    if (Options & ofSelectable) Owner->ResetCurrent();
  }
  // WithShadow is applied directly because, once sfShadow is switched off, GetShadowBounds returns
  // the bare bounds and the old shadow would stay on the screen.
  if ((aState & sfShadow) && Owner->Exposed()) Owner->DrawSubViews(WithShadow(GetBounds()));
}

void TView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  DrawView();
}

// A Hi flag alone stretches the view, Lo and Hi together move it: columns 10 to 20 with a delta of
// 5 become 10 to 25 or 15 to 25.
void TView::CalcBounds(TRect& bounds, TPoint delta) {
  bounds = GetBounds();
  if (GrowMode & gfGrowLoX) bounds.A.X += delta.X;
  if (GrowMode & gfGrowHiX) bounds.B.X += delta.X;
  if (GrowMode & gfGrowLoY) bounds.A.Y += delta.Y;
  if (GrowMode & gfGrowHiY) bounds.B.Y += delta.Y;
}

size_t TView::DataSize() {
  return 0;
}
void TView::GetData(void*) {}
void TView::SetData(const void*) {}
bool TView::Valid(uint16_t) {
  return true;
}
uint16_t TView::Execute() {
  return cmCancel;
}

void TView::EndModal(uint16_t command) {
  TView* top = TopView();
  if (top && top != this) top->EndModal(command);
}

void TView::GetEvent(TEvent& event) {
  if (Owner)
    Owner->GetEvent(event);
  else
    event.What = evNothing;
}

void TView::PutEvent(const TEvent& event) {
  if (Owner) Owner->PutEvent(event);
}

// Each view on the way up must be visible, but sfExposed is tested on the root alone. A tree that
// does not end at gViews.RootView is not exposed.
bool TView::Exposed() const {
  const TView* v = this;
  while (v->Owner) {
    if (!(v->State & sfVisible)) return false;
    v = v->Owner;
  }
  return v == gViews.RootView && (v->State & sfVisible) && (v->State & sfExposed);
}

void TView::DrawView() {
  if (!gViews.DrawLock && Exposed()) Draw();
}

void TView::Hide() {
  if (State & sfVisible) SetState(sfVisible, false);
}

void TView::Show() {
  if (!(State & sfVisible)) SetState(sfVisible, true);
}

void TView::Select() {
  if ((Options & ofSelectable) && Owner) Owner->SetCurrent(this);
}

// The owner is focused first, and Select runs only if that succeeds. A view that is already
// selected or modal, or has no owner, returns true at once and ends the climb.
bool TView::Focus() {
  bool result = true;
  if (!(State & (sfSelected | sfModal)) && Owner) {
    result = Owner->Focus();
    if (result) Select();
  }
  return result;
}

void TView::MoveTo(int x, int y) {
  Locate(TRect(x, y, x + Size.X, y + Size.Y));
}

void TView::Locate(const TRect& bounds) {
  TRect old = GetBounds();
  if (old == bounds) return;
  bool shown = Owner && (State & sfVisible) && Owner->Exposed();
  if (!shown) {
    ChangeBounds(bounds);
    return;
  }
  // The union covers both the place left and the place taken: a move from columns 5-15 to 8-18
  // redraws 5-18, so no stale cells remain.
  TRect all = old;
  all.Union(bounds);
  if (State & sfShadow) all = WithShadow(all);
  ChangeBounds(bounds);
  Owner->DrawSubViews(all);
}

void TView::SetBounds(const TRect& bounds) {
  Origin = bounds.A;
  Size = bounds.B - bounds.A;
}

TRect TView::GetBounds() const {
  return TRect(Origin, Origin + Size);
}
TRect TView::GetExtent() const {
  return TRect(0, 0, Size.X, Size.Y);
}

TRect TView::GetShadowBounds() const {
  return (State & sfShadow) ? WithShadow(GetBounds()) : GetBounds();
}

TPoint TView::MakeGlobal(TPoint local) const {
  for (const TView* v = this; v; v = v->Owner) local = local + v->Origin;
  return local;
}

TPoint TView::MakeLocal(TPoint global) const {
  for (const TView* v = this; v; v = v->Owner) global = global - v->Origin;
  return global;
}

bool TView::MouseInView(TPoint globalMouse) const {
  return GetExtent().Contains(MakeLocal(globalMouse));
}

bool TView::TrackMouse(TEvent& event, const std::function<void(TPoint where)>& follow) {
  // While the events are read here, the program leaves presses to this view rather than to
  // the status line.
  ++gViews.MouseTracking;
  for (;;) {
    GetEvent(event);
    // A new press ends the loop as well, but only a release makes the result true.
    if (event.What & (evMouseUp | evMouseDown | evKeyDown | evCommand)) break;
    if ((event.What & (evMouseMove | evMouseAuto)) && follow) follow(event.Mouse.Where);
  }
  --gViews.MouseTracking;
  // The key or command that broke off the tracking is put back so that it can still be handled
  // afterwards.
  if (event.What & (evKeyDown | evCommand)) PutEvent(event);
  return event.What == evMouseUp;
}

bool TView::TrackPress(TEvent& event, const std::function<bool(TPoint local)>& inside,
                       const std::function<void(bool down)>& look) {
  bool down = false;
  auto follow = [&](TPoint where) {
    bool over = inside(MakeLocal(where));
    if (over == down) return;
    down = over;
    if (look) look(down);
  };
  follow(event.Mouse.Where);
  bool released = TrackMouse(event, follow);
  // TrackMouse does not pass the release to follow, so its position is tested here.
  bool pressed = released && inside(MakeLocal(event.Mouse.Where));
  if (down && look) look(false);
  return pressed;
}

void TView::ClearEvent(TEvent& event) {
  event.What = evNothing;
  // Message returns this pointer to its caller as the view that answered.
  event.InfoPtr = this;
}

TView* TView::TopView() {
  if (gViews.TopView) return gViews.TopView;
  TView* v = this;
  while (v && !(v->State & sfModal)) v = v->Owner;
  return v;
}

// Palettes are indexed from 1 and chained: color 1 with a first entry of 6 becomes 6, which then
// picks the sixth entry of the next non-empty palette up the chain. The value left after the last
// owner is the screen attribute; 0 or an index past the end gives kErrorAttr.
uint8_t TView::MapColor(uint8_t color) {
  if (color == 0) return kErrorAttr;
  for (TView* v = this; v; v = v->Owner) {
    TPalette p = v->GetPalette();
    if (p.empty()) continue;
    if (color > p.size()) return kErrorAttr;
    color = static_cast<uint8_t>(p[color - 1]);
    if (color == 0) return kErrorAttr;
  }
  return color;
}

uint16_t TView::GetColor(uint16_t color) {
  uint16_t result = MapColor(static_cast<uint8_t>(color & 0xFF));
  // A high byte of 0 means no second colour and stays 0 instead of becoming kErrorAttr.
  if (color >> 8) result |= static_cast<uint16_t>(MapColor(static_cast<uint8_t>(color >> 8)) << 8);
  return result;
}

void TView::WriteStr(int x, int y, std::string_view s, uint8_t color) {
  TDrawBuffer b;
  int n = b.MoveStr(0, s, MapColor(color));
  WriteCells(x, y, b.Data, std::min(n, kMaxViewWidth));
}

void TView::WriteChar(int x, int y, char32_t c, uint8_t color, int count) {
  if (count <= 0) return;
  TDrawBuffer b;
  b.MoveChar(0, c, MapColor(color), count);
  WriteCells(x, y, b.Data, std::min(count, kMaxViewWidth));
}

void TView::WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf) {
  for (int row = 0; row < h; ++row) WriteCells(x, y + row, buf.Data, std::min(w, kMaxViewWidth));
}

// Writes cells of this view to the screen, leaving out what lies outside the view or any of
// its owners, what views in front cover, and what the clip excludes; cells under the shadow
// of a view in front are written in the shadow colour.
void TView::WriteCells(int x, int y, const TScreenCell* cells, int count) {
  if (count <= 0 || !Exposed()) return;
  struct Level {
    const TView* view;
    const std::vector<TView*>* siblings;
    size_t index;
  };
  Level chain[32];
  int depth = 0;
  for (const TView* v = this; v->Owner && depth < 32; v = v->Owner) {
    const auto& sibs = v->Owner->SubViews();
    size_t idx = std::find(sibs.begin(), sibs.end(), v) - sibs.begin();
    chain[depth++] = {v, &sibs, idx};
  }
  TScreenBuffer& screen = gScreen;
  for (int i = 0; i < count; ++i) {
    int px = x + i, py = y;
    bool hidden = false, shadow = false;
    // px and py start in this view's coordinates and each level adds its origin: x 2 in a view at
    // 5 is column 7 of the owner, the system in which the siblings' bounds are given.
    for (int d = 0; d < depth && !hidden; ++d) {
      const TView* v = chain[d].view;
      if (px < 0 || py < 0 || px >= v->Size.X || py >= v->Size.Y) {
        hidden = true;
        break;
      }
      px += v->Origin.X;
      py += v->Origin.Y;
      const auto& sibs = *chain[d].siblings;
      // Siblings later in the list lie in front, so the earlier ones need no test.
      for (size_t k = chain[d].index + 1; k < sibs.size(); ++k) {
        const TView* s = sibs[k];
        if (!(s->State & sfVisible)) continue;
        int ax = s->Origin.X, ay = s->Origin.Y, bx = ax + s->Size.X, by = ay + s->Size.Y;
        if (px >= ax && px < bx && py >= ay && py < by) {
          hidden = true;
          break;
        }
        // The shadow is the sibling's rectangle shifted by kShadowX and kShadowY. The search goes
        // on, because a view further in front may still hide the cell.
        if ((s->State & sfShadow) && px >= ax + kShadowX && px < bx + kShadowX &&
            py >= ay + kShadowY && py < by + kShadowY)
          shadow = true;
      }
    }
    if (hidden) continue;
    // px, py are now in the root's coordinates, which are the screen's.
    const TView* root = depth ? chain[depth - 1].view->Owner : this;
    if (px < 0 || py < 0 || px >= root->Size.X || py >= root->Size.Y) continue;
    if (px >= screen.Width || py >= screen.Height) continue;
    if (gViews.ClipActive &&
        !gViews.Clip.Contains(TPoint{static_cast<int16_t>(px), static_cast<int16_t>(py)}))
      continue;
    TScreenCell c = cells[i];
    // Only the attribute is replaced, so the character under the shadow is kept.
    if (shadow) c.Attr = kShadowAttr;
    screen.At(px, py) = c;
  }
}

void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr) {
  if (!receiver) return nullptr;
  TEvent e = TEvent::Cmd(command, infoPtr, what);
  receiver->HandleEvent(e);
  // Null means that the event was not cleared; after ClearEvent the result is the view that
  // handled it.
  return e.What == evNothing ? e.InfoPtr : nullptr;
}
