// Input routing: the window and control under the pointer, capture, clicks and double clicks, hover and cursors, keys and characters.
#include "platform/ui/input_router.h"

#include <cstdlib>

#include "platform/ui/application.h"
#include "platform/ui/forms.h"
#include "platform/ui/screen.h"

namespace plat {

// ---- which keys a control owns ----

TKeyRoute RouteKey(const TWinControl* focused, uint16_t key, TShiftState shift) {
  // Alt+Space is the window's menu, not a press on the focused button.
  if ((shift & ssAlt) && !(shift & ssCtrl)) return TKeyRoute::System;
  const bool ownKey = focused && focused->WantsKey(key);
  if (key == VK_TAB && !ownKey && !(shift & (ssAlt | ssCtrl))) return TKeyRoute::Tab;
  const bool dialogKey =
      key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  if (dialogKey && !ownKey) return TKeyRoute::DialogKey;
  return TKeyRoute::Control;
}

bool MenuKey(uint16_t key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssAlt | ssCtrl);
  return (key == VK_APPS && !(mods & (ssAlt | ssCtrl))) || (key == VK_F10 && mods == ssShift);
}

bool OffersCharToForm(const TWinControl* focused, bool sysChar) { return sysChar || !(focused && focused->WantsChars()); }

// ---- TPressTracker ----

bool TPressTracker::Press(TControl* target, uint8_t button, bool left, TPoint screen, uint64_t now,
                          uint64_t doubleClickMs, int32_t slack) {
  bool dbl = FLast == target && FButton == button && !FWasDouble && now - FTime <= doubleClickMs &&
             std::abs(screen.X - FPos.X) <= slack && std::abs(screen.Y - FPos.Y) <= slack &&
             (target->ControlStyle() & csDoubleClicks);
  FLast = target;
  if (left) FLeftPress = target;
  FButton = button;
  FTime = now;
  FPos = screen;
  FWasDouble = dbl;
  return dbl;
}

void TPressTracker::Forget(const TControl* c) {
  if (FLast == c) FLast = nullptr;
  if (FLeftPress == c) FLeftPress = nullptr;
}

// ---- TInputRouter ----

TForm* TInputRouter::FormAtScreen(TPoint p, TPoint& origin) const {
  auto inside = [&](TForm* f) {
    // A hint window is never a target: the pointer acts on what lies beneath.
    if (!f->Visible() || !f->WindowId() || f->WindowKind() == TWindowKind::Tooltip) return false;
    TPoint o = FApp.Backend().WindowPosition(f->WindowId());
    if (!TRect{o.X, o.Y, o.X + f->Buffer().Width, o.Y + f->Buffer().Height}.Contains(p.X, p.Y)) return false;
    origin = o;
    return true;
  };
  if (TForm* active = FApp.ActiveForm(); active && inside(active)) return active;
  const auto& forms = FApp.Forms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it)
    if (inside(*it)) return *it;
  return nullptr;
}

TForm* TInputRouter::FormUnder(const TInputEvent& e, TPoint& client) const {
  if (TForm* f = FApp.FormOfWindow(e.Window);
      f && f->Visible() && f->WindowKind() != TWindowKind::Tooltip &&
      TRect{0, 0, f->Buffer().Width, f->Buffer().Height}.Contains(e.X, e.Y)) {
    client = ClientOf(f, {e.X, e.Y});
    return f;
  }
  TPoint origin;
  TForm* f = FormAtScreen({e.ScreenX, e.ScreenY}, origin);
  if (f) client = ClientOf(f, {e.ScreenX - origin.X, e.ScreenY - origin.Y});
  return f;
}

// A point belongs to the logical pixel whose block holds it.
TPoint TInputRouter::ClientOf(const TForm* form, TPoint p) {
  const int32_t s = form->Scale(), frame = form->FrameWidth();
  return {FloorDiv(p.X, s) - frame, FloorDiv(p.Y, s) - frame};
}

TControl* TInputRouter::Descend(TWinControl* w, TPoint& p, bool allowDisabled) {
  for (;;) {
    TControl* c = w->ControlAtPos(p.X, p.Y, allowDisabled);
    if (!c) return w;
    p.X -= c->Left();
    p.Y -= c->Top();
    if (!c->IsWindowed()) return c;
    w = static_cast<TWinControl*>(c);
  }
}

TInputRouter::THit TInputRouter::HitTest(TForm* form, TPoint p) {
  THit hit;
  TWinControl* w = form;
  for (;;) {
    TControl* any = w->ControlAtPos(p.X, p.Y, true);
    if (any && !any->Enabled()) {
      // A disabled control on top: the pointer shows it, the mouse goes to what is beneath.
      TPoint q = p;
      hit.Target = Descend(w, q, false);
      hit.Point = q;
      hit.Hover = Descend(w, p, true);
      return hit;
    }
    if (!any) break;
    p.X -= any->Left();
    p.Y -= any->Top();
    if (!any->IsWindowed()) {
      w = nullptr;
      hit.Hover = hit.Target = any;
      break;
    }
    w = static_cast<TWinControl*>(any);
  }
  if (w) hit.Hover = hit.Target = w;
  hit.Point = p;
  return hit;
}

void TInputRouter::Mouse(const TInputEvent& e) {
  const TPoint screen{e.ScreenX, e.ScreenY};
  FShift = (FShift & ~(ssShift | ssAlt | ssCtrl)) | (e.Shift & (ssShift | ssAlt | ssCtrl));
  TMouseButton button = e.Button == 1 ? mbRight : e.Button == 2 ? mbMiddle : mbLeft;
  TShiftState buttonFlag = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
  // A press that only closed a pop-up reaches nothing, and nor does its release.
  bool taken = false;
  if (e.Kind == TInputEvent::MouseDown) {
    taken = FApp.OnMousePress.CallAny(e);
    if (taken) FTakenButtons |= buttonFlag;
    else FButtons |= buttonFlag;
  } else if (e.Kind == TInputEvent::MouseUp) {
    taken = FTakenButtons & buttonFlag;
    FTakenButtons &= ~buttonFlag;
    FButtons &= ~buttonFlag;
  }
  // X11 gives a release to the window of the press: the platform finds the
  // window under the pointer itself, as it does its own capture.
  TPoint client;
  TForm* form = FormUnder(e, client);
  if (e.Kind == TInputEvent::MouseDown && !form) {
    // A press still queued for a window hidden since goes nowhere.
    form = FApp.FormOfWindow(e.Window);
    if (form && !form->Visible()) form = nullptr;
    if (form) client = ClientOf(form, {e.X, e.Y});
  }
  THit hit = form ? HitTest(form, client) : THit{};
  // The point in a control's own client pixels.
  auto local = [&](TControl* c) {
    if (c == hit.Target) return hit.Point;
    if (form && GetParentForm(c) == form) {
      TPoint o = c->FormOrigin();
      return TPoint{client.X - o.X, client.Y - o.Y};
    }
    return c->ScreenToClient(screen);
  };

  const uint64_t freed = FFreed;
  if (form) {
    FHoverForm = form;
    SetHover(hit.Hover);
  } else {
    SetHover(nullptr);
  }
  if (e.Kind == TInputEvent::MouseMove) FApp.OnMouseOver.Call(FHover);
  if (taken) return;
  // A handler of the hover's change freed a control: what lies under the point is found again.
  if (freed != FFreed && form) hit = HitTest(form, client);

  TShiftState shift = (FShift & (ssShift | ssAlt | ssCtrl)) | FButtons;
  switch (e.Kind) {
    case TInputEvent::MouseMove: {
      TControl* target = FCapture ? FCapture : hit.Target;
      if (!target) return;
      TPoint p = local(target);
      target->MouseMove(shift, p.X, p.Y);
      return;
    }
    case TInputEvent::MouseDown: {
      if (!form) return;
      if (form != FApp.ActiveForm()) FApp.ActivateForm(form);
      TControl* target = hit.Target;
      TPoint p = hit.Point;
      bool dbl = FPresses.Press(target, e.Button, button == mbLeft, screen, FApp.Now(),
                                FApp.Backend().DoubleClickTimeMs(), kDoubleClickDistance * form->Scale());
      if (button == mbLeft && (target->ControlStyle() & csCaptureMouse)) FCapture = target;
      FDispatchTarget = target;
      if (dbl) {
        if (button == mbLeft && (target->ControlStyle() & csClickEvents)) target->DblClick();
        if (FDispatchTarget) target->MouseDown(button, shift | ssDouble, p.X, p.Y);
      } else {
        if (button == mbLeft) target->ButtonPressed(target->ControlStyle() & csClickEvents);
        target->MouseDown(button, shift, p.X, p.Y);
      }
      FDispatchTarget = nullptr;
      return;
    }
    case TInputEvent::MouseUp: {
      TControl* target = FCapture ? FCapture : hit.Target;
      if (button == mbLeft && FCapture) FCapture = nullptr;
      if (button == mbLeft) {
        // A click takes the press and the release on one control: a release
        // anywhere else ends that press without one.
        if (FPresses.LeftPress() && FPresses.LeftPress() != target) FPresses.LeftPress()->ButtonReleased();
        FPresses.EndLeftPress();
      }
      if (!target) return;
      TPoint p = local(target);
      FDispatchTarget = target;
      if (button == mbLeft && target->ButtonReleased()) {
        // A handler's error is reported here, so the release still reaches
        // the control and it leaves its pressed state.
        if (target->ClientRect().Contains(p.X, p.Y)) FApp.Guard([&] { target->Click(); });
      }
      if (FDispatchTarget) target->MouseUp(button, shift, p.X, p.Y);
      if (FDispatchTarget && button == mbRight && !FApp.OnContextPopup.Empty()) {
        // The menu of the control, or of the nearest parent that has one.
        for (TControl* c = target; c; c = c->Parent())
          if (c->PopupMenu()) {
            FApp.OnContextPopup.Call(c->PopupMenu(), c, screen, false);
            break;
          }
      }
      FDispatchTarget = nullptr;
      return;
    }
    default:
      return;
  }
}

// The menu of the control at the point, or of its nearest parent with one, as
// a right click would open it. The left press under way ends there without a
// click, and the finger's release then goes nowhere, so that lifting it does
// not also click what it rested on. Where no control has a menu nothing
// happens, and the press goes on (a card held stays shown).
void TInputRouter::ContextMenu(const TInputEvent& e) {
  const TPoint screen{e.ScreenX, e.ScreenY};
  TPoint client;
  TForm* form = FormUnder(e, client);
  if (!form || FApp.OnContextPopup.Empty()) return;
  TControl* owner = HitTest(form, client).Target;
  while (owner && !owner->PopupMenu()) owner = owner->Parent();
  if (!owner) return;
  if (FButtons & ssLeft) {
    FButtons &= ~ssLeft;
    FTakenButtons |= ssLeft;
    FCapture = nullptr;
    if (TControl* pressed = FPresses.LeftPress()) {
      FPresses.EndLeftPress();
      pressed->ButtonReleased();
      TPoint p = pressed->ScreenToClient(screen);
      pressed->MouseUp(mbLeft, (FShift & (ssShift | ssAlt | ssCtrl)) | FButtons, p.X, p.Y);
    }
  }
  FApp.OnContextPopup.Call(owner->PopupMenu(), owner, screen, false);
}

bool TInputRouter::KeyboardMenu(TWinControl* focused) {
  TControl* at = focused->StandsFor();
  TControl* owner = at;
  while (owner && !owner->PopupMenu()) owner = owner->Parent();
  if (!owner || FApp.OnContextPopup.Empty()) return false;
  // Below the control's corner, as the desktop opens a menu asked from the keyboard.
  FApp.OnContextPopup.Call(owner->PopupMenu(), owner, at->ClientToScreen({0, at->Height()}), true);
  return true;
}

void TInputRouter::PointerLeft(TForm* form) {
  if (form && form == FHoverForm && !FCapture) SetHover(nullptr);
}

void TInputRouter::FormHidden(TForm* form) {
  if (FHoverForm == form) SetHover(nullptr);
  if (FCapture && GetParentForm(FCapture) == form) FCapture = nullptr;
}

void TInputRouter::FormDestroyed(TForm* form) {
  if (FHoverForm == form) FHoverForm = nullptr;
}

void TInputRouter::SetHover(TControl* c) {
  if (c == FHover) return;
  TControl* old = FHover;
  FHover = c;
  if (!c) FHoverForm = nullptr;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (c && FHover == c) c->Perform(CM_MOUSEENTER);
  UpdateCursor();
  FApp.OnMouseOver.Call(FHover);
}

void TInputRouter::UpdateCursor() {
  TCursor index = crDefault;
  for (TControl* c = FHover; c; c = c->Parent())
    if (c->Cursor() != crDefault) {
      index = c->Cursor();
      break;
    }
  if (Screen) Screen->ShowCursor(index);
}

void TInputRouter::Key(const TInputEvent& e) {
  FShift = (FShift & ~(ssShift | ssAlt | ssCtrl)) | (e.Shift & (ssShift | ssAlt | ssCtrl));
  TKeyPress& press = FKeyPresses[e.Key & 0xFF];
  uint16_t key = e.Key;
  if (e.Kind == TInputEvent::KeyUp) {
    // A key's release goes to the control that took its press, even when a
    // handler has moved the focus or hidden the window in between, so no
    // control is left waiting for a release that went elsewhere.
    TWinControl* t = press.Control;
    press = {};
    if (t) {
      t->KeyUp(key, FShift);
      return;
    }
  }
  if (e.Kind == TInputEvent::KeyDown && e.Repeat && press.Control) {
    press.Control->KeyDown(key, FShift);
    return;
  }
  TForm* form = FApp.ActiveForm() ? FApp.ActiveForm() : FApp.FormOfWindow(e.Window);
  // The other repeats belong to the form that handled the press: once the
  // keyboard has moved on (Enter that played again), they go nowhere.
  if (e.Kind == TInputEvent::KeyDown && e.Repeat && press.Form != form) return;
  if (!form || !form->Visible()) return;
  TShiftState shift = FShift;
  TWinControl* focused = form->ActiveControl();
  if (e.Kind == TInputEvent::KeyDown) {
    press = {nullptr, form};
    if (MenuKey(key, shift) && KeyboardMenu(focused ? focused : form)) return;
    switch (RouteKey(focused, key, shift)) {
      case TKeyRoute::Tab:
        form->SelectNext(!(shift & ssShift));
        if (TWinControl* now = form->ActiveControl(); now && now != focused) now->FocusedByTab();
        return;
      case TKeyRoute::DialogKey: {
        TMessage m{CM_DIALOGKEY, key, (shift & ssAlt) ? KF_ALTDOWN_BIT : 0, 0};
        form->WndProc(m);
        if (m.Result != 0) return;
        break;
      }
      case TKeyRoute::System:
        return;
      case TKeyRoute::Control:
        break;
    }
    TWinControl* target = focused ? focused : form;
    press.Control = target;
    target->KeyDown(key, shift);
  } else if (RouteKey(focused, key, shift) != TKeyRoute::System) {
    TWinControl* target = focused ? focused : form;
    target->KeyUp(key, shift);
  }
}

void TInputRouter::EndPresses() {
  const bool left = FButtons & ssLeft;
  FButtons = 0;
  FTakenButtons = 0;
  // No click: the press did not end on its control.
  if (TControl* pressed = FPresses.LeftPress()) pressed->ButtonReleased();
  FPresses.EndLeftPress();
  TControl* target = FCapture;
  FCapture = nullptr;
  if (!target || !left) return;
  // Off the control's corner, so that nothing takes the release for a choice.
  FDispatchTarget = target;
  target->MouseUp(mbLeft, FShift & (ssShift | ssAlt | ssCtrl), -1, -1);
  FDispatchTarget = nullptr;
}

void TInputRouter::ReleaseKeys() {
  FShift &= ~(ssShift | ssAlt | ssCtrl);
  for (size_t k = 0; k < FKeyPresses.size(); ++k) {
    TWinControl* t = FKeyPresses[k].Control;
    FKeyPresses[k] = {};
    uint16_t key = uint16_t(k);
    if (t) t->KeyUp(key, FShift);
  }
}

void TInputRouter::Char(const TInputEvent& e, bool sysChar) {
  TForm* form = FApp.ActiveForm() ? FApp.ActiveForm() : FApp.FormOfWindow(e.Window);
  if (!form || !form->Visible()) return;
  TWinControl* focused = form->ActiveControl();
  if (OffersCharToForm(focused, sysChar)) {
    TMessage m{CM_DIALOGCHAR, static_cast<unsigned char>(e.Code), sysChar ? KF_ALTDOWN_BIT : 0, 0};
    form->WndProc(m);
    if (m.Result != 0 || sysChar) return;
  }
  char ch = e.Code;
  (focused ? focused : static_cast<TWinControl*>(form))->KeyPress(ch);
}

void TInputRouter::ControlDestroyed(TControl* c) {
  ++FFreed;
  if (FHover == c) FHover = nullptr;
  if (FCapture == c) FCapture = nullptr;
  FPresses.Forget(c);
  if (FDispatchTarget == c) FDispatchTarget = nullptr;
  for (TKeyPress& p : FKeyPresses) {
    if (p.Control == c) p.Control = nullptr;
    if (p.Form == c) p.Form = nullptr;
  }
}

}  // namespace plat
