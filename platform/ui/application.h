// The application: its forms, the message loop and error reporting, over the timer queue, the screen, the input router and the paint scheduler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/draw/canvas.h"
#include "platform/drivers/backend.h"
#include "platform/ui/input_router.h"
#include "platform/ui/paint_scheduler.h"
#include "platform/ui/screen.h"
#include "platform/ui/timers.h"

namespace plat {

class TControl;
class TForm;
class TPopupMenu;
class TWinControl;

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
  // Sets the program's icon on a form's window, drawn for its scale (nothing before SetIcon).
  void GiveIconTo(TForm* form);

  // Creates a form owned by the application; the first becomes the main form.
  template <class T>
  void CreateForm(T*& reference) {
    reference = new T(this);
    FormCreated(reference);
  }
  TForm* MainForm() const { return FMainForm; }
  const std::vector<TForm*>& Forms() const { return FForms; }
  // The form of a window of the back end (null for none).
  TForm* FormOfWindow(TWindowId id) const;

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
  TShiftState KeyboardShift() const { return FRouter.Shift(); }
  TControl* MouseControl() const { return FRouter.Hover(); }
  TControl* CaptureControl() const { return FRouter.Capture(); }
  TForm* ActiveForm() const { return FActiveForm; }

  // Paints every damaged window and sends the damage to the screen; then
  // the windows that gave way to another hide, and the pointer is held or let go.
  void PaintPending();
  // Fires the timers that are due by now, in the order they fall due.
  void FireDueTimers();
  uint64_t Now() { return FBackend.NowMs(); }
  TTimerQueue& Timers() { return FTimers; }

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
  bool NextTimerDue(uint64_t& due) const { return FTimers.NextDue(due); }
  // Paints one window's pending update region now (Repaint, Update).
  void PaintWinControl(TForm* f, TWinControl* c) { FPainter.PaintWinControl(f, c); }
  void ControlDestroyed(TControl* c) { FRouter.ControlDestroyed(c); }
  void UpdateCursor() { FRouter.UpdateCursor(); }

  // Accessibility, when the back end wants it: each shown window's objects
  // described anew and what changed handed on (after every paint pass, and
  // at once when a move must reach the reader before it is judged).
  void UpdateAccess();
  // A sentence for the reader, from a control's window.
  void Announce(const TControl* from, std::string_view text);

  // Hides a form's window. A top-level window hands over: it stays up until
  // the paint pass that shows the window taking its place, or until the loop
  // would wait, so that the program always has a window up and the desktop
  // gives the keyboard to the new one rather than to another program.
  void HideWindow(TWindowId id, TWindowKind kind);
  // A window shown again or destroyed before its hand-over ends stays as it is.
  void KeepWindow(TWindowId id);

  // Makes a form the one that takes the keyboard (a menu gives it back on closing).
  void ActivateForm(TForm* f);
  // A form has hidden: the keyboard passes to another shown window, nothing
  // in it stays under the pointer or holds the mouse, and the listeners hear of it.
  void FormHidden(TForm* f);
  // A form is being freed: the application forgets it.
  void FormDestroyed(TForm* f);

  // Told of every mouse press before it is dispatched (menus and hints close
  // on it); a listener answers true when the press only closed a pop-up: then
  // neither it nor its release goes any further.
  TListeners<bool(const TInputEvent&)> OnMousePress;
  // Opens the pop-up menu of a control (the one that took the right click, or
  // its nearest parent with a menu) at a screen point (the menu code listens).
  // (fromKeyboard: the Menu key or Shift+F10 asked, and the menu is worked by keys.)
  TListeners<void(TPopupMenu* menu, TControl* owner, TPoint screen, bool fromKeyboard)> OnContextPopup;
  // Told after every pointer move and every change of the control under the
  // pointer (null: none), once hover has been followed (the hint code listens).
  TListeners<void(TControl* control)> OnMouseOver;
  // Told when a form hides, once the keyboard has passed on (the menu code
  // closes a menu opened from it).
  TListeners<void(TForm* form)> OnFormHidden;
  // Told when the system closes pop-ups (another program took the foreground,
  // the window starts to move): the menu code closes its menu and the hint.
  TListeners<void()> OnCancelPopups;

 private:
  void FormCreated(TForm* form);
  // Holds the pointer while a menu is up, and until every button pressed meanwhile is up.
  void UpdatePointerHold();

  TBackend& FBackend;
  std::string FTitle;
  std::vector<TForm*> FForms;
  TForm* FMainForm = nullptr;
  TForm* FActiveForm = nullptr;
  bool FTerminated = false;
  TBitmap FIcon;
  TPixel FIconKey = 0;
  bool FHaveIcon = false;
  std::vector<TWindowId> FHidesDue;
  // What each window last told the back end: its objects and the focused one.
  struct TAccessShown {
    std::vector<TAccessNode> Nodes;
    uint32_t Focus = 0;
  };
  std::map<const TForm*, TAccessShown> FAccessShown;
  bool FPointerHeld = false;
  std::unique_ptr<TScreen> FScreen;
  TTimerQueue FTimers;
  TPaintScheduler FPainter;
  TInputRouter FRouter;
};

extern TApplication* Application;
extern TScreen* Screen;

}  // namespace plat
