// Forms, the application with its message loop, the screen, and timers.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drivers/backend.h"
#include "platform/ui/controls.h"

namespace plat {

// Window style bits as forms fill them in before their window is made.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_VISIBLE = 0x10000000u;
constexpr uint32_t WS_BORDER = 0x00800000u;
constexpr uint32_t WS_DLGFRAME = 0x00400000u;
constexpr uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001u;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
constexpr uint32_t WS_EX_WINDOWEDGE = 0x00000100u;

struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  TWindowKind Kind = TWindowKind::Normal;
};

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TPosition : uint8_t { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
using TModalResult = int32_t;

class TForm : public TCustomControl {
 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle s) { FBorderStyle = s; }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition p) { FPosition = p; }
  void SetClientWidth(int32_t w) { SetBounds(FLeft, FTop, w, FHeight); }
  void SetClientHeight(int32_t h) { SetBounds(FLeft, FTop, FWidth, h); }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult r) { FModalResult = r; }

  void SetVisible(bool v) override;
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // The main form's close ends the application, and so does the close of the
  // last window on the screen (menus and hints aside); any other form's hides it.
  void Close();

  // The focused control of this form (null: the form itself).
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* c);
  // Moves the focus to the next (or previous) tab stop.
  void SelectNext(bool forward);
  // The form is the one that takes the keyboard.
  bool Active() const { return FActive; }

  // A published method of the form, by name, for stored layouts.
  const TNotifyEvent* FindMethod(std::string_view name) const;

  // The frame that the platform draws around the client area (0 when the desktop decorates).
  int32_t FrameWidth() const { return FFrame; }
  // Device pixels per logical pixel of the form's window: its buffer is that
  // many times its size, frame included. A top-level form's Left and Top are
  // its place on the screen, in the screen's own pixels.
  int32_t Scale() const { return FScale > 0 ? FScale : 1; }
  // Draws the window at another scale from now on: a window that exists gets
  // a buffer of the new size, painted anew (the back end reports such
  // changes). Before the window is made it says what the window will be
  // drawn at; otherwise a window takes the display's scale.
  void SetScale(int32_t scale);
  // The kind of OS window the form was made as (menus and hints are windows of their own).
  TWindowKind WindowKind() const { return FWindowKind; }
  TWindowId WindowId() const { return FWindow; }
  // The whole window's pixels, frame included, in device pixels.
  const TSurface& Buffer() const { return FBuffer; }
  TSurface& Buffer() { return FBuffer; }
  const TRegion& PendingPresent() const { return FPresent; }

  void WndProc(TMessage& message) override;

 protected:
  friend class TApplication;
  friend class TControl;
  friend class TControlCanvas;
  // Fills in the window's parameters from the border style.
  virtual void CreateParams(TCreateParams& params);
  void CreateWnd() override;
  void DestroyWnd() override;
  void RegisterMethod(std::string name, TNotifyEvent method);
  // Reads the form's stored layout (an embedded resource) over its defaults.
  void ReadLayout(std::string_view resourceName);

  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  TModalResult FModalResult = 0;

 private:
  void PaintFrame();
  void TakePixels();
  void RepaintAll();
  void InvalidateAll();
  void FocusControlChanged(TWinControl* c);
  // The window's pixels in logical units, frame included.
  TRect WindowArea() const { return {0, 0, FBuffer.Width / Scale(), FBuffer.Height / Scale()}; }

  TWinControl* FActiveControl = nullptr;
  bool FActive = false;
  bool FShownOnce = false;
  bool FOnScreen = false;  // visible, and shown by the back end since
  TWindowId FWindow = 0;
  TWindowKind FWindowKind = TWindowKind::Normal;
  int32_t FFrame = 0;
  int32_t FScale = 0;  // 0 until chosen: the display's when the window is made
  TSurface FBuffer;
  TRegion FPresent;
  std::vector<std::pair<std::string, TNotifyEvent>> FMethods;
};

// A repeating timer ticking through the message loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  // The same value again does nothing; a change stops and restarts the countdown.
  void SetEnabled(bool v);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t ms);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);
  // When the next tick is due (meaningful while Running()).
  uint64_t DueAt() const { return FDueAt; }
  bool Running() const { return FRunning; }

 private:
  friend class TApplication;
  void UpdateTimer();

  bool FEnabled = true;
  uint32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
  bool FRunning = false;
  uint64_t FDueAt = 0;
  uint64_t FSerial = 0;
};

// The screen: the cursor table and the forms.
class TScreen {
 public:
  // Entry of the cursor table; a missing entry reads as the default cursor.
  TCursorHandle Cursors(int index) const;
  // Replaces (and destroys) an earlier entry; a handle of 0 removes the entry.
  void SetCursors(int index, TCursorHandle cursor);
  ~TScreen();

 private:
  std::map<int, TCursorHandle> FCursors;
};

// Loads an embedded cursor picture by name; 0 when it cannot be loaded.
TCursorHandle LoadCursor(std::string_view name);

class TApplication : public TComponent {
 public:
  // The application drives the given back end (it does not own it).
  explicit TApplication(TBackend& backend);
  ~TApplication() override;

  TBackend& Backend() { return FBackend; }
  const std::string& Title() const { return FTitle; }
  void SetTitle(std::string_view t) { FTitle = t; }
  // The program's icon, set on every window.
  void SetIcon(const TBitmap& icon, TPixel transparentKey);

  // Creates a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    FormCreated(reference);
  }
  TForm* MainForm() const { return FMainForm; }
  const std::vector<TForm*>& Forms() const { return FForms; }

  // Shows the main form and handles messages until Terminate.
  void Run();
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  // Handles everything pending (input, due timers, paints) without waiting.
  void ProcessMessages();
  // Waits for the next input or timer, then handles everything pending.
  void HandleMessage();

  // Shows an error in a message box titled with Title; the loop goes on.
  void HandleException(const std::exception& e);
  std::function<void(const std::exception&)> OnException;

  // Mouse and key state as the last input left it.
  TShiftState KeyboardShift() const { return FShift; }
  TControl* MouseControl() const { return FHover; }
  TControl* CaptureControl() const { return FCapture; }
  TForm* ActiveForm() const { return FActiveForm; }

  // Paints every damaged window and sends the damage to the screen.
  void PaintPending();
  // Fires the timers that are due by now, in the order they fall due.
  void FireDueTimers();
  uint64_t Now() { return FBackend.NowMs(); }

  // Runs a handler, passing an error it raises to HandleException.
  template <class F>
  void Guard(F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }

  // Dispatches one input event (the back ends' events go through here).
  void DispatchInput(const TInputEvent& e);
  // When the next timer falls due; false when none runs.
  bool NextTimerDue(uint64_t& due) const;
  // Paints one window's pending update region now (Repaint, Update).
  void PaintWinControl(TForm* f, TWinControl* c);
  // Binds a control's canvas to its window outside a paint; released after the current message.
  void BindCanvas(TControlCanvas* canvas, TControl* control);
  void CanvasDestroyed(TControlCanvas* canvas);
  void ControlDestroyed(TControl* c);
  void UpdateCursor();
  // The region of the form's buffer (device pixels) where a control may draw.
  TRegion DrawableRegion(TForm* f, TControl* c) const;
  // Called for every mouse press before it is dispatched (menus and hints close
  // on it); true when the press only closed a pop-up: then neither it nor its
  // release goes any further.
  std::function<bool(const TInputEvent&)> OnMousePress;
  // Opens the pop-up menu of a control (the one that took the right click, or
  // its nearest parent with a menu) at a screen point (set by the menu code).
  std::function<void(TPopupMenu* menu, TControl* owner, TPoint screen)> OnContextPopup;
  // Told after every pointer move and every change of the control under the
  // pointer (null: none), once hover has been followed (the hint code listens).
  std::function<void(TControl* control)> OnMouseOver;
  // Told when a form hides, once the keyboard has passed on (the menu code
  // closes a menu opened from it).
  std::function<void(TForm* form)> OnFormHidden;
  // Told when the system closes pop-ups (another program took the foreground,
  // the window starts to move): the menu code closes its menu and the hint.
  std::function<void()> OnCancelPopups;
  // Makes a form the one that takes the keyboard (a menu gives it back on closing).
  void ActivateForm(TForm* f);

 private:
  friend class TForm;
  friend class TTimer;
  friend class TControl;
  friend class TWinControl;
  friend class TControlCanvas;

  void FormCreated(TForm* form);
  TForm* FormOfWindow(TWindowId id) const;
  void MouseInput(const TInputEvent& e);
  void KeyInput(const TInputEvent& e);
  void CharInput(const TInputEvent& e, bool sysChar);
  // The presses and held keys whose release will never come end here.
  void EndPresses();
  void ReleaseKeys();
  void UpdateHover(TForm* form, TPoint client);
  void SetHover(TControl* c);
  void PaintForm(TForm* f);
  void PresentForm(TForm* f);
  void ReleaseCanvases();
  TForm* FormAtScreen(TPoint p) const;
  TControl* FindControl(TForm* form, TPoint client, bool allowDisabled) const;
  TRegion ShapeInForm(const TWinControl* c) const;
  TRegion PaintClip(const TWinControl* c) const;
  void TimerChanged(TTimer* t);
  void TimerDestroyed(TTimer* t);

  TBackend& FBackend;
  std::string FTitle;
  std::vector<TForm*> FForms;
  TForm* FMainForm = nullptr;
  TForm* FActiveForm = nullptr;
  bool FTerminated = false;
  std::vector<TTimer*> FTimers;
  uint64_t FTimerSerial = 0;
  TControl* FHover = nullptr;
  TForm* FHoverForm = nullptr;
  TControl* FCapture = nullptr;
  TShiftState FShift = 0;
  TShiftState FButtons = 0;
  // Buttons whose press closed a pop-up: their release goes nowhere either.
  TShiftState FTakenButtons = 0;
  // The last press, for double clicks.
  TControl* FLastPressControl = nullptr;
  // The control that took the last left press, until its release.
  TControl* FLeftPressControl = nullptr;
  uint64_t FLastPressTime = 0;
  TPoint FLastPressPos;
  uint8_t FLastPressButton = 0xFF;
  bool FLastPressWasDouble = false;
  std::vector<TControlCanvas*> FBoundCanvases;
  TBitmap FIcon;
  TPixel FIconKey = 0;
  bool FHaveIcon = false;
  TCursorHandle FShownCursor = 0;
  TControl* FDispatchTarget = nullptr;
  // Where each key's press went, for its repeats and its release: the
  // control that took it, or only the form that handled it (Tab, dialog keys).
  struct TKeyPress {
    TWinControl* Control = nullptr;
    TForm* Form = nullptr;
  };
  std::array<TKeyPress, 256> FKeyPresses{};
};

extern TApplication* Application;
extern TScreen* Screen;

constexpr int32_t kDoubleClickDistance = 4;

}  // namespace plat
