// The input router: which form and control each mouse, key and character event goes to, capture, hover and double clicks.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/input.h"
#include "platform/drivers/backend.h"

namespace plat {

class TApplication;
class TControl;
class TForm;
class TWinControl;

constexpr int32_t kDoubleClickDistance = 4;

// Where a key press goes. Every rule on which keys a control takes itself
// and which the form handles first is here.
enum class TKeyRoute : uint8_t {
  Control,    // the focused control (or the form when none is)
  Tab,        // moves the focus to the next (Shift: previous) tab stop
  DialogKey,  // offered to the form's controls first (default and cancel buttons, arrows)
  System,     // with Alt (and not AltGr, which is Ctrl+Alt): the system's and the accelerators', no control's
};
TKeyRoute RouteKey(const TWinControl* focused, uint16_t key, TShiftState shift);
// A typed character is offered to the form first, as an accelerator.
bool OffersCharToForm(const TWinControl* focused, bool sysChar);
// The keys that open the focused control's menu, as on every desktop.
bool MenuKey(uint16_t key, TShiftState shift);

// The mouse presses under way: the last one, to tell a double click, and the
// control that took the left press, until its release.
class TPressTracker {
 public:
  // Notes a press on a control; true when it completes a double click: the
  // same button on the same control soon after, close by (slack in screen
  // pixels), and not itself the second of one.
  bool Press(TControl* target, uint8_t button, bool left, TPoint screen, uint64_t now, uint64_t doubleClickMs,
             int32_t slack);
  TControl* LeftPress() const { return FLeftPress; }
  void EndLeftPress() { FLeftPress = nullptr; }
  void Forget(const TControl* c);

 private:
  TControl* FLast = nullptr;
  TControl* FLeftPress = nullptr;
  uint64_t FTime = 0;
  TPoint FPos;
  uint8_t FButton = 0xFF;
  bool FWasDouble = false;
};

class TInputRouter {
 public:
  explicit TInputRouter(TApplication& app) : FApp(app) {}

  void Mouse(const TInputEvent& e);
  // The menu asked for at a point without a right click (a finger held still).
  void ContextMenu(const TInputEvent& e);
  void Key(const TInputEvent& e);
  // The Menu key or Shift+F10: the menu of the focused control (or of the
  // nearest parent that has one) opens below it. False when none has a menu.
  bool KeyboardMenu(TWinControl* focused);
  void Char(const TInputEvent& e, bool sysChar);
  // The system took the pointer (the capture went elsewhere): the press under
  // way ends as a release outside would, without a click.
  void EndPresses();
  // The keyboard went to another program: the keys held are up by the time it
  // comes back, and the controls that took their presses hear of it now.
  void ReleaseKeys();
  // The pointer left a form's window.
  void PointerLeft(TForm* form);
  // A form hid or went: nothing in it stays under the pointer or holds the mouse.
  void FormHidden(TForm* form);
  void FormDestroyed(TForm* form);
  void ControlDestroyed(TControl* c);

  // Mouse and key state as the last input left it.
  TShiftState Shift() const { return FShift; }
  TControl* Hover() const { return FHover; }
  TControl* Capture() const { return FCapture; }
  // A mouse button is down (one whose press only closed a pop-up too).
  bool ButtonsDown() const { return (FButtons | FTakenButtons) != 0; }
  // Shows the cursor of the control under the pointer (or of its nearest parent that sets one).
  void UpdateCursor();

 private:
  // The visible form whose window holds a screen point, and that window's place.
  TForm* FormAtScreen(TPoint p, TPoint& origin) const;
  // The form under the pointer of an event and the point in its client
  // pixels: the event's own window when the point lies in it, else the
  // window under the screen point (a press holding the pointer carries it
  // over another window or off them all).
  TForm* FormUnder(const TInputEvent& e, TPoint& client) const;
  // A point of a form's window (device pixels) in its logical client pixels.
  static TPoint ClientOf(const TForm* form, TPoint inWindow);
  // What lies under a client point of a form, found in one walk down the
  // controls: the control under it (disabled ones too: it shows the hint and
  // the cursor), the one that takes the mouse there (the nearest enabled),
  // and the point in the latter's client pixels.
  struct THit {
    TControl* Hover = nullptr;
    TControl* Target = nullptr;
    TPoint Point;
  };
  static THit HitTest(TForm* form, TPoint client);
  static TControl* Descend(TWinControl* w, TPoint& p, bool allowDisabled);
  void SetHover(TControl* c);
  void MouseMove(TControl* target, TPoint p);
  void MousePress(const TInputEvent& e, TForm* form, TPoint client);
  void MouseRelease(const TInputEvent& e, TControl* target, TPoint p);

  TApplication& FApp;
  TControl* FHover = nullptr;
  TForm* FHoverForm = nullptr;
  TControl* FCapture = nullptr;
  TShiftState FShift = 0;
  TShiftState FButtons = 0;
  // Buttons whose press closed a pop-up: their release goes nowhere either.
  TShiftState FTakenButtons = 0;
  TPressTracker FPresses;
  // The control an event is being delivered to; cleared when it is freed on the way.
  TControl* FDispatchTarget = nullptr;
  // Counts the controls freed, so that a hit found before a handler ran is found again if one went.
  uint64_t FFreed = 0;
  // Where each key's press went, for its repeats and its release: the
  // control that took it, or only the form that handled it (Tab, dialog keys).
  struct TKeyPress {
    TWinControl* Control = nullptr;
    TForm* Form = nullptr;
  };
  std::array<TKeyPress, 256> FKeyPresses{};
};

}  // namespace plat
