// Controls: windowless and windowed, their properties, notifications, input and painting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/canvas.h"
#include "platform/core/component.h"
#include "platform/core/input.h"
#include "platform/draw/graphics.h"
#include "platform/core/messages.h"

namespace plat {

class TAccessList;

class TWinControl;
class TForm;
class TPopupMenu;

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

enum TControlStyleFlag : uint32_t {
  csAcceptsControls = 1u << 0,
  csCaptureMouse = 1u << 1,
  csClickEvents = 1u << 3,
  csSetCaption = 1u << 5,
  csOpaque = 1u << 6,
  csDoubleClicks = 1u << 7,
};
using TControlStyle = uint32_t;

enum TControlStateFlag : uint32_t {
  csLButtonDown = 1u << 0,
  csClicked = 1u << 1,
  csReadingState = 1u << 3,
  csFocusing = 1u << 5,
};

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);

  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int32_t v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int32_t v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int32_t v) { SetBounds(FLeft, FTop, FWidth, v); }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  virtual TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }
  int32_t ClientWidth() const { return ClientRect().Width(); }
  int32_t ClientHeight() const { return ClientRect().Height(); }
  // The control's client origin in its form's client coordinates.
  TPoint FormOrigin() const;
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign a);

  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool v);
  // Visible, and every parent up to the form too.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);

  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool v);

  TFont& Font() { return *FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool v);

  const std::string& Caption() const { return FCaption; }
  void SetCaption(std::string_view text);

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor c);
  const std::string& Hint() const { return FHint; }
  void SetHint(std::string_view h) { FHint = h; }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool v);
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t v) { FHelpContext = v; }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle s) { FControlStyle = s; }
  uint32_t ControlState() const { return FControlState; }

  virtual bool IsWindowed() const { return false; }
  // The point (client coordinates) is part of the control for the mouse.
  virtual bool HitTest(int32_t x, int32_t y) const { return ClientRect().Contains(x, y); }

  // Repaint requests: the whole control, at the next paint or at once.
  virtual void Invalidate();
  void Repaint();
  void Update();

  // Sends a notification to the control and returns its result.
  intptr_t Perform(uint32_t msg, intptr_t wParam = 0, intptr_t lParam = 0);
  virtual void WndProc(TMessage& message);

  void Loaded() override;

  // What the control tells a screen reader: its objects, under the object
  // parent (platform/ui/access.h). Nothing by default; a window tells its
  // children's.
  virtual void DescribeAccess(TAccessList& list, uint32_t parent) {
    (void)list;
    (void)parent;
  }
  // A screen reader's default action on one of the control's objects, or
  // its moving the focus there: each comes as the keyboard's own input would.
  virtual void AccessAction(uint32_t node) { (void)node; }
  virtual void AccessFocus(uint32_t node) { (void)node; }
  // The ids of the control's objects: a block of count, taken at the first call.
  uint32_t AccessId(uint32_t count = 1);
  bool OwnsAccessId(uint32_t id) const { return FAccessBase && id >= FAccessBase && id - FAccessBase < FAccessCount; }

  // Input, as the platform's dispatch delivers it.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void Click();
  virtual void DblClick();
  // The left button went down on the control; a clickable control clicks
  // when the button comes up on it.
  void ButtonPressed(bool clickable) { ChangeControlState(clickable ? csClicked | csLButtonDown : csLButtonDown, 0); }
  // The left button came up (on the control or elsewhere); true when its
  // press was a clickable one on this control.
  bool ButtonReleased() {
    bool clicked = FControlState & csClicked;
    ChangeControlState(0, csClicked | csLButtonDown);
    return clicked;
  }

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

 protected:
  virtual void VisibleChanging() {}
  void ChangeControlState(uint32_t set, uint32_t clear) { FControlState = (FControlState | set) & ~clear; }
  // Asks the parent to repaint a part of this control (client coordinates).
  void InvalidateControlRect(const TRect& r, bool erase);

  TWinControl* FParent = nullptr;
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = alNone;
  bool FVisible = true;
  bool FEnabled = true;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  std::string FCaption;
  TCursor FCursor = crDefault;
  std::string FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  int32_t FHelpContext = 0;
  TPopupMenu* FPopupMenu = nullptr;
  TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  uint32_t FControlState = 0;
  bool FUpdatingParentFont = false;

 private:
  void FontChanged();

  uint32_t FAccessBase = 0, FAccessCount = 0;
};

// A control without a window of its own: it paints on its parent.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas& Canvas() { return *FCanvas; }
  virtual void Paint() {}

 private:
  // Bound by the platform for the control's paints; outside one it draws nothing:
  // a control that must look different invalidates and is painted.
  std::unique_ptr<TCanvas> FCanvas;
};

// A control with a window: its own update region, focus, children.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  bool HitTest(int32_t x, int32_t y) const override;

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int i) const { return FControls[static_cast<size_t>(i)]; }
  // The topmost visible (and enabled, unless asked) child under a point in client coordinates.
  TControl* ControlAtPos(int32_t x, int32_t y, bool allowDisabled = false) const;

  bool HandleAllocated() const { return FHandleAllocated; }
  void HandleNeeded();

  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; }
  int TabOrder() const;
  void SetTabOrder(int order);
  // The controls of this window that take the focus by Tab, in tab order.
  void GetTabOrderList(std::vector<TWinControl*>& list) const;

  bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  // The control the focus stands for: whose menu the keyboard opens.
  virtual TControl* StandsFor() { return this; }
  // Tab brought the focus here: a control that shows the keyboard's place
  // only once a key is used shows it now.
  virtual void FocusedByTab() {}

  // Adds a rectangle (client coordinates, null for all) to the update region.
  void InvalidateRect(const TRect* r, bool erase);
  void Invalidate() override;
  const TRegion& UpdateRegion() const { return FUpdateRgn; }
  // The window's shape; empty optional = the whole rectangle.
  void SetWindowRgn(std::optional<TRegion> rgn, bool redraw);
  const std::optional<TRegion>& WindowRgn() const { return FWindowRgn; }

  // The visible children's objects.
  void DescribeAccess(TAccessList& list, uint32_t parent) override;

  // Offers a notification to each child in turn until one sets a result.
  void Broadcast(TMessage& message);
  void WndProc(TMessage& message) override;
  // Hands the pending update region (client coordinates) and whether it
  // wants erasing to the painter, leaving none.
  void TakeUpdate(TRegion& region, bool& erase);
  // Paints the window's own content now (the painter calls it, canvas bound).
  void PaintHandler() { PaintWindow(); }
  // Keep the list of children: a control calls them as its parent changes.
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);

  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  // The control takes the key itself rather than offering it to the form
  // (Tab, arrows, Enter, Escape); none do by default.
  virtual bool WantsKey(uint16_t) const { return false; }
  // The control takes typed characters (so they are not offered as accelerators).
  virtual bool WantsChars() const { return false; }

  // The area inside the borders that aligned children fill.
  virtual void AdjustClientRect(TRect& r) const { (void)r; }
  void Realign();
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  // The window has been made; overrides call this first.
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // Paints the window's own content (after the erase, before windowless children).
  virtual void PaintWindow() {}
  void CreateChildHandles();

  std::vector<TControl*> FControls;
  bool FHandleAllocated = false;
  bool FTabStop = false;
  int FTabOrderHint = -1;
  TRegion FUpdateRgn;
  bool FEraseNeeded = false;
  std::optional<TRegion> FWindowRgn;

 private:
  std::vector<TWinControl*> FTabList;
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas& Canvas() { return *FCanvas; }
  virtual void Paint() {}

 protected:
  void PaintWindow() override { Paint(); }

 private:
  // Bound by the platform for the control's paints; outside one it draws nothing:
  // a control that must look different invalidates and is painted.
  std::unique_ptr<TCanvas> FCanvas;
};

// The form that holds a control (the top of its parents, if it is a form).
TForm* GetParentForm(const TControl* control);

}  // namespace plat
