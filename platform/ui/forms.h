// Forms: top-level windows with their frames, focus and tab order (and, for their users, the application).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/drivers/backend.h"
#include "platform/ui/application.h"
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
  // The window itself, then its controls.
  void DescribeAccess(TAccessList& list, uint32_t parent) override;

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
  // The damage not yet sent to the screen (device pixels).
  const TRegion& PendingPresent() const { return FPresent; }
  TRegion& PendingPresent() { return FPresent; }
  // Visible, and shown by the back end since (the paint pass after Show does it).
  bool OnScreen() const { return FOnScreen; }
  void SetOnScreen() { FOnScreen = true; }
  // The window's pixels in logical units, frame included.
  TRect WindowArea() const { return {0, 0, FBuffer.Width / Scale(), FBuffer.Height / Scale()}; }
  // After the window's memory went away: new pixels, every control painted anew.
  void RepaintAll();
  // The application's word that the form takes the keyboard, or no longer does.
  void SetActive(bool active);
  // Everything in the window is painted again at the next paint pass (the
  // system's colours changed).
  void InvalidateAll();

  void WndProc(TMessage& message) override;

 protected:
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
  void FocusControlChanged(TWinControl* c);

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

}  // namespace plat
