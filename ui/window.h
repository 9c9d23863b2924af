// TWindow: a framed group with a title; TDialog: the window kind that runs modally.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/group.h"

class TFrame;

// Window flags (TWindow::Flags).
enum : uint8_t {
  wfMove = 0x01,
  wfGrow = 0x02,
  wfClose = 0x04,
  wfZoom = 0x08,
};

// Window palettes (TWindow::Palette).
enum : int16_t { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };
// Dialog palettes.
enum : int16_t { dpBlueDialog = 0, dpCyanDialog = 1, dpGrayDialog = 2 };

constexpr int16_t wnNoNumber = 0;
// A window title keeps at most this many characters.
constexpr size_t kMaxTitleLength = 80;

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string_view aTitle, int16_t aNumber);

  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
  void SetState(uint16_t aState, bool enable) override;

  // Moves the window with the mouse while the button is held, starting from `event`.
  void DragView(TEvent& event);
  // Asks the window to close; a modal window ends with cmCancel instead.
  virtual void Close();
  // Keeps the window inside `limit` (in its owner's coordinates), as when the screen is too
  // small for it: a window that does not fit is moved in and, where still too large, made
  // as large as the limit allows. Its frame goes round the new size; the controls in the
  // lower half (the buttons) keep their distance from the bottom edge, the other views keep
  // their place and lose what no longer fits above them; across, every view is narrowed in
  // proportion.
  // Once the limit has room again, the window gets back its own place, size and layout.
  void FitInto(const TRect& limit);

  uint8_t Flags = wfMove | wfGrow | wfClose | wfZoom;
  std::string Title;
  int16_t Number = wnNoNumber;
  int16_t Palette = wpBlueWindow;
  TFrame* Frame = nullptr;

 private:
  void LayOut(TPoint size);

  // The window's own place, size and views' bounds, kept while it is moved in or made
  // smaller, and where it was put then.
  bool fitted_ = false;
  TPoint designOrigin_;
  TPoint designSize_;
  TPoint placedAt_;
  std::vector<std::pair<TView*, TRect>> design_;
};

class TDialog : public TWindow {
 public:
  TDialog(const TRect& bounds, std::string_view aTitle);

  void HandleEvent(TEvent& event) override;
  TPalette GetPalette() const override;
};
