#include "ui/window.h"

#include <algorithm>

#include "ui/frame.h"
#include "ui/palettes.h"
#include "ui/text.h"

TWindow::TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber)
    : TGroup(bounds), Title(FirstCodePoints(aTitle, kMaxTitleLength)), Number(aNumber) {
  State |= sfShadow;
  Options |= ofSelectable;
  Frame = new TFrame(GetExtent());
  Insert(Frame);
}

TPalette TWindow::GetPalette() const {
  switch (Palette) {
    case wpCyanWindow:
      return CCyanWindow;
    case wpGrayWindow:
      return CGrayWindow;
    default:
      return CBlueWindow;
  }
}

void TWindow::SetState(uint16_t aState, bool enable) {
  TGroup::SetState(aState, enable);
  if (aState & sfSelected) TGroup::SetState(sfActive, enable);
}

void TWindow::Close() {
  if (State & sfModal) {
    PutEvent(TEvent::Cmd(cmCancel));
  } else if (Valid(cmClose)) {
    delete this;
  }
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Command) {
      case cmClose:
        if ((Flags & wfClose) && (event.InfoPtr == nullptr || event.InfoPtr == this)) {
          ClearEvent(event);
          Close();
        }
        break;
      case cmZoom:
      case cmResize:
        // Windows here never change size on request; only the screen size moves them.
        if ((Flags & (wfZoom | wfGrow | wfMove)) &&
            (event.InfoPtr == nullptr || event.InfoPtr == this))
          ClearEvent(event);
        break;
    }
  } else if (event.What == evKeyDown) {
    if (event.KeyCode == kbTab) {
      SelectNext(false);
      ClearEvent(event);
    } else if (event.KeyCode == kbShiftTab) {
      SelectNext(true);
      ClearEvent(event);
    }
  }
}

void TWindow::DragView(TEvent& event) {
  if (!Owner) return;
  TPoint start = event.Mouse.Where;
  TPoint origin = Origin;
  SetState(sfDragging, true);
  TrackMouse(event, [&](TPoint where) {
    TPoint d = where - start;
    // Keep the title line inside the owner and at least one column of the window on it.
    int x = std::clamp(origin.X + d.X, 1 - Size.X, std::max(1 - Size.X, Owner->Size.X - 1));
    int y = std::clamp(origin.Y + d.Y, 0, std::max(0, Owner->Size.Y - 1));
    MoveTo(x, y);
  });
  SetState(sfDragging, false);
}

void TWindow::FitInto(const TRect& limit) {
  const TPoint room = limit.B - limit.A;
  if (room.X <= 0 || room.Y <= 0) return;
  const TRect bounds = GetBounds();
  TRect inside = bounds;
  inside.Intersect(limit);
  if (!fitted_ && inside == bounds) return;
  if (fitted_ && !(Origin == placedAt_)) designOrigin_ = Origin;  // moved by the user
  if (!fitted_) {
    fitted_ = true;
    designOrigin_ = Origin;
    designSize_ = Size;
    design_.clear();
    for (TView* v : SubViews()) design_.emplace_back(v, v->GetBounds());
  }
  const TPoint size{static_cast<int16_t>(std::min(designSize_.X, room.X)),
                    static_cast<int16_t>(std::min(designSize_.Y, room.Y))};
  const int x = std::clamp<int>(designOrigin_.X, limit.A.X, limit.B.X - size.X);
  const int y = std::clamp<int>(designOrigin_.Y, limit.A.Y, limit.B.Y - size.Y);
  LayOut(size);
  SetBounds(TRect(x, y, x + size.X, y + size.Y));
  placedAt_ = Origin;
  if (size == designSize_ && Origin == designOrigin_) {
    fitted_ = false;
    design_.clear();
  }
  DrawView();
}

namespace {

// The fewest columns fitting leaves a control: a button's shadow and a face of three.
constexpr int kLeastControlWidth = 4;

}  // namespace

void TWindow::LayOut(TPoint size) {
  const TPoint d = designSize_;
  auto kept = [this](const TView* v) {
    return std::find(SubViews().begin(), SubViews().end(), v) != SubViews().end();
  };
  // Across: both edges in proportion to the interior's width.
  auto across = [&](int x) {
    if (d.X <= 2 || size.X >= d.X) return x;
    return 1 + ((std::clamp(x, 1, d.X - 1) - 1) * (size.X - 2) + (d.X - 2) / 2) / (d.X - 2);
  };
  // Down, when the window lost rows: each control (the buttons) moves up as far as the
  // bottom edge or a control below it pushes it, but not above the interior; a view around
  // a control (the box round a cluster) moves with it; every other view keeps its top and
  // ends above the moved views under it, losing its last rows.
  struct TPlaced {
    TView* View;
    TRect Design;
    TRect Bounds;
    bool Control;
  };
  std::vector<TPlaced> placed;
  for (const auto& [v, r] : design_) {
    if (!kept(v) || v == Frame) continue;
    TPlaced p{v, r, TRect(across(r.A.X), r.A.Y, across(r.B.X), r.B.Y),
              (v->Options & ofSelectable) != 0};
    // A control keeps a few columns, enough for a button's face to show its title's start,
    // and stays inside the frame.
    const int least = std::min(r.B.X - r.A.X, kLeastControlWidth);
    if (p.Control && p.Bounds.B.X - p.Bounds.A.X < least) {
      p.Bounds.B.X = static_cast<int16_t>(std::min(size.X - 1, p.Bounds.A.X + least));
      p.Bounds.A.X = static_cast<int16_t>(std::max(1, p.Bounds.B.X - least));
    }
    placed.push_back(p);
  }
  auto overlapAcross = [](const TRect& a, const TRect& b) {
    return a.A.X < b.B.X && b.A.X < a.B.X;
  };
  if (size.Y < d.Y) {
    std::vector<TPlaced*> controls;
    for (TPlaced& p : placed)
      if (p.Control) controls.push_back(&p);
    // Bottom first, so that each control knows where the ones below it went.
    std::sort(controls.begin(), controls.end(),
              [](const TPlaced* a, const TPlaced* b) { return a->Design.A.Y > b->Design.A.Y; });
    for (TPlaced* c : controls) {
      int limit = size.Y - 1;
      for (const TPlaced* below : controls) {
        if (below == c) break;
        if (below->Design.A.Y >= c->Design.B.Y && overlapAcross(below->Bounds, c->Bounds))
          limit = std::min<int>(limit, below->Bounds.A.Y);
      }
      const int h = c->Design.B.Y - c->Design.A.Y;
      const int top = std::max(1, std::min<int>(c->Design.A.Y, limit - h));
      c->Bounds.A.Y = static_cast<int16_t>(top);
      c->Bounds.B.Y = static_cast<int16_t>(std::max(top, std::min(limit, top + h)));
    }
    for (TPlaced& p : placed) {
      if (p.Control) continue;
      const TPlaced* inner = nullptr;
      for (const TPlaced* c : controls) {
        TRect both = p.Design;
        both.Intersect(c->Design);
        if (both == c->Design && (!inner || c->Design.A.Y < inner->Design.A.Y)) inner = c;
      }
      if (inner) {
        const int shift = inner->Bounds.A.Y - inner->Design.A.Y;
        p.Bounds.A.Y = static_cast<int16_t>(std::max(1, p.Design.A.Y + shift));
        p.Bounds.B.Y = static_cast<int16_t>(
            std::max<int>(p.Bounds.A.Y, std::min(size.Y - 1, p.Design.B.Y + shift)));
        continue;
      }
      int end = size.Y - 1;
      for (const TPlaced* c : controls) {
        if (c->Bounds.A.Y < c->Design.A.Y && c->Design.A.Y >= p.Design.A.Y &&
            overlapAcross(c->Bounds, p.Bounds))
          end = std::min<int>(end, c->Bounds.A.Y);
      }
      p.Bounds.B.Y =
          static_cast<int16_t>(std::max<int>(p.Bounds.A.Y, std::min<int>(p.Bounds.B.Y, end)));
    }
  }
  for (const TPlaced& p : placed) p.View->SetBounds(p.Bounds);
  if (Frame && kept(Frame)) Frame->SetBounds(TRect(0, 0, size.X, size.Y));
}

TDialog::TDialog(const TRect& bounds, std::string_view aTitle)
    : TWindow(bounds, aTitle, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = dpGrayDialog;
}

TPalette TDialog::GetPalette() const {
  switch (Palette) {
    case dpBlueDialog:
      return CBlueDialog;
    case dpCyanDialog:
      return CCyanDialog;
    default:
      return CGrayDialog;
  }
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown) {
    if (event.KeyCode == kbEsc) {
      ClearEvent(event);
      PutEvent(TEvent::Cmd(cmCancel));
    } else if (event.KeyCode == kbEnter) {
      ClearEvent(event);
      PutEvent(TEvent::Cmd(cmDefault, nullptr, evBroadcast));
    }
  } else if (event.What == evCommand) {
    switch (event.Command) {
      case cmOK:
      case cmCancel:
      case cmYes:
      case cmNo:
        if (State & sfModal) {
          EndModal(event.Command);
          ClearEvent(event);
        }
        break;
    }
  }
}
