/*
 * Owns a list of subviews, draws them, routes events to them and runs modal loops. Views is
 * ordered from bottom to top: drawing runs from its start, while hit tests and searches run from
 * its end. Current is the subview that receives the focus and the keys, and changes go through
 * SetCurrent so that the state flags follow. Drawing and modal runs also share gViews, whose lock,
 * clip and top view are put back after use.
 */
#include "ui/group.h"

#include <algorithm>

#include "ui/view_internal.h"
#include "ui/window.h"

namespace {

bool CanBeCurrent(const TView* v) {
  return (v->State & (sfVisible | sfDisabled)) == sfVisible && (v->Options & ofSelectable);
}

}  // namespace

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  Options |= ofSelectable;
  EventMask = 0xFFFF;
}

TGroup::~TGroup() {
  // Free the subviews front to back; each one's destructor takes it out of this group.
  Current = nullptr;
  while (!Views.empty()) {
    // The view is unlinked on both sides before it is deleted, so its destructor finds no owner to
    // call back.
    TView* v = Views.back();
    Views.pop_back();
    v->Owner = nullptr;
    delete v;
  }
}

void TGroup::Draw() {
  if (gViews.DrawLock) return;
  // Loops over a copy, so a change to Views during a draw does not disturb the iteration.
  for (TView* v : std::vector<TView*>(Views)) {
    if (v->State & sfVisible) v->Draw();
  }
}

void TGroup::DrawSubViews(const TRect& clip) {
  if (gViews.DrawLock || !Exposed()) return;
  TPoint origin = MakeGlobal(TPoint{});
  TRect global = clip;
  global.Move(origin.X, origin.Y);
  bool savedActive = gViews.ClipActive;
  TRect saved = gViews.Clip;
  // Nested clips can only shrink: a local clip (0,0,4,2) at origin (10,5) is (10,5,14,7) on
  // screen, and an outer clip starting at column 12 leaves (12,5,14,7).
  if (gViews.ClipActive) global.Intersect(gViews.Clip);
  if (global.Empty()) return;
  gViews.ClipActive = true;
  gViews.Clip = global;
  for (TView* v : std::vector<TView*>(Views)) {
    if (!(v->State & sfVisible)) continue;
    // The shadow counts too, so a view is redrawn even when just its shadow touches the area.
    TRect r = v->GetShadowBounds();
    r.Intersect(clip);
    if (!r.Empty()) v->Draw();
  }
  gViews.ClipActive = savedActive;
  gViews.Clip = saved;
}

void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Handlers may insert or delete views. The snapshot fixes who is asked, and alive() compares
  // pointers with the live list before a view is touched.
  std::vector<TView*> snapshot(Views);
  auto alive = [&](TView* p) { return std::find(Views.begin(), Views.end(), p) != Views.end(); };
  auto deliver = [&](TView* p) {
    // A handler that clears the event leaves evNothing here, which ends delivery for the remaining
    // views and phases.
    if (!p || event.What == evNothing || !alive(p)) return;
    // Disabled views still receive broadcasts.
    if ((p->State & sfDisabled) && (event.What & (evMouse | evKeyboard | evCommand))) return;
    if (Phase == phPreProcess && !(p->Options & ofPreProcess)) return;
    if (Phase == phPostProcess && !(p->Options & ofPostProcess)) return;
    if (event.What & p->EventMask) p->HandleEvent(event);
  };
  // Keys and commands go to pre-process views, then Current, then post-process views. A view with
  // those options can see the same event up to three times unless it clears it.
  if (event.What & (evKeyboard | evCommand)) {
    Phase = phPreProcess;
    for (TView* p : snapshot) deliver(p);
    Phase = phFocused;
    deliver(Current);
    Phase = phPostProcess;
    for (TView* p : snapshot) deliver(p);
    Phase = phFocused;
  } else if (event.What & evMouse) {
    Phase = phFocused;
    // Mouse events go to the topmost visible view under the pointer and to no other.
    TView* target = ViewAt(event.Mouse.Where);
    deliver(target);
  } else if (event.What & evBroadcast) {
    Phase = phFocused;
    for (TView* p : snapshot) deliver(p);
  }
}

void TGroup::SetState(uint16_t aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    for (TView* v : std::vector<TView*>(Views))
      v->SetState(aState & (sfActive | sfDragging), enable);
  }
  // Unlike the active and dragging flags, focus is passed to the current view alone.
  if ((aState & sfFocused) && Current) Current->SetState(sfFocused, enable);
}

void TGroup::ChangeBounds(const TRect& bounds) {
  TPoint delta = (bounds.B - bounds.A) - Size;
  SetBounds(bounds);
  // Subviews are placed relative to the group, so a pure move leaves them as they are.
  if (!(delta == TPoint{})) {
    // The lock holds back drawing of half-finished layouts; the DrawView at the end paints the
    // result once.
    ++gViews.DrawLock;
    for (TView* v : std::vector<TView*>(Views)) {
      TRect r;
      v->CalcBounds(r, delta);
      v->ChangeBounds(r);
      // Running dialogs stay inside the screen as it shrinks, and grow back with it.
      auto* window = dynamic_cast<TWindow*>(v);
      if (window && (window->State & sfModal)) window->FitInto(GetExtent());
    }
    --gViews.DrawLock;
  }
  DrawView();
}

size_t TGroup::DataSize() {
  size_t n = 0;
  for (TView* v : Views) n += v->DataSize();
  return n;
}

void TGroup::GetData(void* rec) {
  auto* p = static_cast<unsigned char*>(rec);
  // Records are packed in Views order without padding: after a cluster's two bytes the next view
  // starts at offset 2. SetData walks the same way, so rec must hold DataSize() bytes.
  for (TView* v : Views) {
    v->GetData(p);
    p += v->DataSize();
  }
}

void TGroup::SetData(const void* rec) {
  auto* p = static_cast<const unsigned char*>(rec);
  for (TView* v : Views) {
    v->SetData(p);
    p += v->DataSize();
  }
}

bool TGroup::Valid(uint16_t command) {
  for (TView* v : Views) {
    if (!v->Valid(command)) return false;
  }
  return true;
}

uint16_t TGroup::Execute() {
  do {
    // Zero means the loop is still running, so a command of 0 cannot end it. When Valid refuses
    // the command, the dialog carries on from here.
    EndState = 0;
    do {
      TEvent e;
      GetEvent(e);
      HandleEvent(e);
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

void TGroup::EndModal(uint16_t command) {
  if (State & sfModal)
    EndState = command;
  else
    TView::EndModal(command);
}

void TGroup::Insert(TView* p) {
  if (!p) return;
  if (p->Owner) p->Owner->Delete(p);
  bool visible = p->State & sfVisible;
  // Hidden while it is linked in, the view is then shown through SetState, once it has its owner
  // and active state.
  p->State &= ~sfVisible;
  p->Owner = this;
  Views.push_back(p);
  if (State & sfActive) p->SetState(sfActive, true);
  if (visible) p->SetState(sfVisible, true);
}

void TGroup::Delete(TView* p) {
  auto it = std::find(Views.begin(), Views.end(), p);
  if (it == Views.end()) return;
  bool visible = p->State & sfVisible;
  if (visible) p->SetState(sfVisible, false);
  if (Current == p) SetCurrent(nullptr);
  // Searches again because the state changes above may have altered Views and made the iterator
  // stale.
  Views.erase(std::find(Views.begin(), Views.end(), p));
  p->Owner = nullptr;
  // Sets the flag directly, without drawing, so that a later Insert shows the view again. The view
  // is not freed; it stays with the caller.
  if (visible) p->State |= sfVisible;
}

uint16_t TGroup::ExecView(TView* p) {
  if (!p) return cmCancel;
  uint16_t saveOptions = p->Options;
  TGroup* saveOwner = p->Owner;
  TView* saveTop = gViews.TopView;
  TView* saveCurrent = Current;
  gViews.TopView = p;
  ++gViews.ModalRuns;
  p->Options &= ~ofSelectable;
  // sfModal must be set before Execute, because EndModal stores the result in this view only while
  // the flag is on.
  p->SetState(sfModal, true);
  // A dialog larger than the screen is made to fit, frame and buttons kept.
  if (auto* window = dynamic_cast<TWindow*>(p)) window->FitInto(GetExtent());
  if (!saveOwner) Insert(p);
  SetCurrent(p);
  uint16_t result = p->Execute();
  if (!saveOwner) Delete(p);
  // The former current view may have been deleted during the run, so it is looked up before it is
  // restored.
  if (saveCurrent && std::find(Views.begin(), Views.end(), saveCurrent) != Views.end())
    SetCurrent(saveCurrent);
  p->SetState(sfModal, false);
  p->Options = saveOptions;
  gViews.TopView = saveTop;
  return result;
}

void TGroup::SelectNext(bool forwards) {
  if (!Current || Views.empty()) return;
  auto it = std::find(Views.begin(), Views.end(), Current);
  if (it == Views.end()) return;
  size_t n = Views.size(), start = it - Views.begin(), i = start;
  do {
    // Wraps around the list: with 4 views starting at 1, forwards tries 0, 3, 2, 1 and backwards
    // 2, 3, 0, 1. Adding n first avoids unsigned underflow.
    i = forwards ? (i + n - 1) % n : (i + 1) % n;
    if (CanBeCurrent(Views[i])) {
      Views[i]->Select();
      return;
    }
  } while (i != start);
}

void TGroup::SetCurrent(TView* p) {
  if (Current == p) return;
  // The old view loses focus before the new one gains it, so two subviews are not focused at once.
  // Current changes last and still names the old view during these calls.
  if (Current && (State & sfFocused)) Current->SetState(sfFocused, false);
  if (Current) Current->SetState(sfSelected, false);
  if (p) p->SetState(sfSelected, true);
  if (p && (State & sfFocused)) p->SetState(sfFocused, true);
  Current = p;
}

void TGroup::ResetCurrent() {
  // Takes the topmost view that qualifies, or leaves no current view when none does.
  TView* p = FirstThat(CanBeCurrent);
  SetCurrent(p);
}

TView* TGroup::ViewAt(TPoint globalPoint) {
  return FirstThat([&](TView* v) { return (v->State & sfVisible) && v->MouseInView(globalPoint); });
}

TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) {
  for (auto it = Views.rbegin(); it != Views.rend(); ++it) {
    if (test(*it)) return *it;
  }
  return nullptr;
}

// ExecView raises this count when a run starts and does not lower it at the end, so comparing two
// readings shows whether a modal run began in between.
uint32_t ModalRuns() {
  return gViews.ModalRuns;
}
