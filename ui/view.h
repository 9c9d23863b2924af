// TView: a rectangle of the screen that draws itself and reacts to events.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ui/driver.h"
#include "ui/event.h"
#include "ui/geometry.h"
#include "ui/object.h"

class TGroup;

// A palette: 1-based entries, each an index into the owner's palette (or, at the
// application, a text attribute). An empty palette passes indexes through unchanged.
using TPalette = std::string_view;

// State flags (TView::State).
enum : uint16_t {
  sfVisible = 0x0001,
  sfShadow = 0x0008,
  sfActive = 0x0010,
  sfSelected = 0x0020,
  sfFocused = 0x0040,
  sfDragging = 0x0080,
  sfDisabled = 0x0100,
  sfModal = 0x0200,
  sfExposed = 0x0800,
};

// Option flags (TView::Options).
enum : uint16_t {
  ofSelectable = 0x0001,
  ofFirstClick = 0x0004,
  ofFramed = 0x0008,
  ofPreProcess = 0x0010,
  ofPostProcess = 0x0020,
};

// Grow modes (TView::GrowMode): which edges follow the owner when it changes size.
enum : uint8_t {
  gfGrowLoX = 0x01,
  gfGrowLoY = 0x02,
  gfGrowHiX = 0x04,
  gfGrowHiY = 0x08,
};

// Width of a draw buffer; wider views are cut.
constexpr int kMaxViewWidth = 1024;
// Size of the shadow that views with sfShadow cast to their right and below.
constexpr int kShadowX = 2;
constexpr int kShadowY = 1;
// A rectangle enlarged by the shadow cast to its right and below.
inline TRect WithShadow(TRect r) {
  r.B.X += kShadowX;
  r.B.Y += kShadowY;
  return r;
}
// The attribute of cells in a shadow, and of a colour index that no palette maps.
constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kErrorAttr = 0xCF;

// One line of cells to be written by a view.
class TDrawBuffer {
 public:
  // Fills `count` cells from `indent` with c in attr; c == 0 keeps the characters,
  // attr == 0 keeps the attributes.
  void MoveChar(int indent, char32_t c, uint8_t attr, int count);
  // Copies a UTF-8 text from `indent`; attr == 0 keeps the attributes. Returns the columns used.
  int MoveStr(int indent, std::string_view s, uint8_t attr);
  // Copies a text with `~` markers: the low byte of attrs colours the plain parts,
  // the high byte the marked parts. Returns the columns used.
  int MoveCStr(int indent, std::string_view s, uint16_t attrs);
  void PutChar(int indent, char32_t c);
  void PutAttribute(int indent, uint8_t attr);

  TScreenCell Data[kMaxViewWidth];
};

class TView : public TObject {
 public:
  explicit TView(const TRect& bounds);
  // Takes the view out of its owner, if it has one.
  ~TView() override;

  // The commands that can act right now. The items of a disabled command are shown dimmed in
  // the menus, and neither they nor their keys send it. All are enabled at first.
  static bool CommandEnabled(uint16_t command);
  static void SetCommandEnabled(uint16_t command, bool enabled);
  static void EnableAllCommands();

  virtual void Draw();
  virtual void HandleEvent(TEvent& event);
  virtual TPalette GetPalette() const;
  virtual void SetState(uint16_t aState, bool enable);
  virtual void ChangeBounds(const TRect& bounds);
  // The new bounds of this view when its owner grows by `delta`, by GrowMode.
  virtual void CalcBounds(TRect& bounds, TPoint delta);
  virtual size_t DataSize();
  virtual void GetData(void* rec);
  virtual void SetData(const void* rec);
  virtual bool Valid(uint16_t command);
  virtual uint16_t Execute();
  virtual void EndModal(uint16_t command);
  virtual void GetEvent(TEvent& event);
  virtual void PutEvent(const TEvent& event);

  // Draws the view when it can be seen.
  void DrawView();
  bool Exposed() const;
  void Hide();
  void Show();
  void Select();
  bool Focus();
  void MoveTo(int x, int y);
  // Gives the view new bounds and redraws what changed on the screen.
  void Locate(const TRect& bounds);
  void SetBounds(const TRect& bounds);
  TRect GetBounds() const;
  TRect GetExtent() const;
  // The bounds together with the shadow the view casts, if it has one.
  TRect GetShadowBounds() const;
  bool GetState(uint16_t aState) const { return (State & aState) == aState; }
  TPoint MakeGlobal(TPoint local) const;
  TPoint MakeLocal(TPoint global) const;
  bool MouseInView(TPoint globalMouse) const;
  // Follows the mouse from the press in `event` while the button is held, calling `follow`
  // with each move. Ends at the release; also at a new press (the release was lost) and at a
  // key or command, which is put back to act as usual. True when it ended with the release,
  // which `event` then holds.
  bool TrackMouse(TEvent& event, const std::function<void(TPoint where)>& follow = {});
  // Tracks a press on a control that acts when the button is released over it. `inside`
  // tells whether a local point is over the control; `look` draws it pressed (true) or not,
  // called whenever the mouse goes onto or off it, from the press on, and with false at the
  // end. True when the button was released inside.
  bool TrackPress(TEvent& event, const std::function<bool(TPoint local)>& inside,
                  const std::function<void(bool down)>& look = {});
  // Marks the event as handled.
  void ClearEvent(TEvent& event);
  // The modal view this view runs under.
  TView* TopView();

  // Maps a colour index through the palettes of this view and its owners to an attribute.
  uint8_t MapColor(uint8_t color);
  // Two colour indexes (low and high byte) mapped at once.
  uint16_t GetColor(uint16_t color);

  // Output; coordinates are local, colours for WriteStr/WriteChar are palette indexes.
  void WriteStr(int x, int y, std::string_view s, uint8_t color);
  void WriteChar(int x, int y, char32_t c, uint8_t color, int count);
  void WriteLine(int x, int y, int w, int h, const TDrawBuffer& buf);

  TGroup* Owner = nullptr;
  TPoint Origin;
  TPoint Size;
  uint8_t GrowMode = 0;
  uint16_t HelpCtx = 0;
  uint16_t State = sfVisible;
  uint16_t Options = 0;
  uint16_t EventMask = evMouseDown | evKeyDown | evCommand;

 private:
  friend class TGroup;
  void WriteCells(int x, int y, const TScreenCell* cells, int count);
};

// Sends an event of kind `what` to `receiver` and returns the handler's InfoPtr when the
// receiver cleared it (nullptr otherwise).
void* Message(TView* receiver, uint16_t what, uint16_t command, void* infoPtr);

// The screen that views draw into. Its size is the driver's screen size.
TScreenBuffer& ScreenBuffer();
