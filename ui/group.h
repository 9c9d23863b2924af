// TGroup: a view made of subviews, drawn back to front, with one current (focused) subview.
#pragma once

#include <functional>
#include <vector>

#include "ui/view.h"

enum TPhase { phFocused, phPreProcess, phPostProcess };

class TGroup : public TView {
 public:
  explicit TGroup(const TRect& bounds);
  // Frees every subview still inserted.
  ~TGroup() override;

  void Draw() override;
  void HandleEvent(TEvent& event) override;
  void SetState(uint16_t aState, bool enable) override;
  void ChangeBounds(const TRect& bounds) override;
  size_t DataSize() override;
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  bool Valid(uint16_t command) override;
  uint16_t Execute() override;
  void EndModal(uint16_t command) override;

  // Inserts p in front of the subviews inserted before it; a selectable, visible view
  // becomes the current one.
  void Insert(TView* p);
  // Takes p out of the group without freeing it.
  void Delete(TView* p);
  // Runs p modally in this group (inserting it for the time when it has no owner) and
  // returns the command that ended it.
  uint16_t ExecView(TView* p);
  // Moves the focus to the next selectable view: forwards = false follows insertion order,
  // forwards = true goes against it. Wraps around.
  void SelectNext(bool forwards);
  void SetCurrent(TView* p);
  // Selects another view when the current one can no longer be current.
  void ResetCurrent();
  // Draws the subviews that lie in `clip` (in this group's coordinates).
  void DrawSubViews(const TRect& clip);
  // The frontmost visible subview under a screen point, or nullptr.
  TView* ViewAt(TPoint globalPoint);
  TView* FirstThat(const std::function<bool(TView*)>& test);  // front to back

  // Subviews from back (first inserted) to front.
  const std::vector<TView*>& SubViews() const { return Views; }

  TView* Current = nullptr;
  TPhase Phase = phFocused;
  uint16_t EndState = 0;

 private:
  std::vector<TView*> Views;
};

// How many modal views ExecView has run so far: a dialog that opens at the address of one
// that closed is told apart from it by this count.
uint32_t ModalRuns();
