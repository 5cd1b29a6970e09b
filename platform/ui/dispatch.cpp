// Input dispatch: the window and control under the pointer, capture, clicks and double clicks, hover and cursors, keys and characters.
#include "platform/ui/forms.h"

#include <algorithm>
#include <cstdlib>

namespace plat {

TForm* TApplication::FormOfWindow(TWindowId id) const {
  if (!id) return nullptr;
  for (TForm* f : FForms)
    if (f->FWindow == id) return f;
  return nullptr;
}

TForm* TApplication::FormAtScreen(TPoint p) const {
  auto inside = [&](TForm* f) {
    // A hint window is never a target: the pointer acts on what lies beneath.
    if (!f->FVisible || !f->FWindow || f->FWindowKind == TWindowKind::Tooltip) return false;
    TPoint o = FBackend.WindowPosition(f->FWindow);
    return TRect{o.X, o.Y, o.X + f->FBuffer.Width, o.Y + f->FBuffer.Height}.Contains(p.X, p.Y);
  };
  if (FActiveForm && inside(FActiveForm)) return FActiveForm;
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    if (inside(*it)) return *it;
  return nullptr;
}

TControl* TApplication::FindControl(TForm* form, TPoint p, bool allowDisabled) const {
  TWinControl* w = form;
  for (;;) {
    TControl* c = w->ControlAtPos(p.X, p.Y, allowDisabled);
    if (!c) return w;
    p.X -= c->FLeft;
    p.Y -= c->FTop;
    if (!c->IsWindowed()) return c;
    w = static_cast<TWinControl*>(c);
  }
}

void TApplication::DispatchInput(const TInputEvent& e) {
  Guard([&] {
    switch (e.Kind) {
      case TInputEvent::MouseMove:
      case TInputEvent::MouseDown:
      case TInputEvent::MouseUp:
        MouseInput(e);
        break;
      case TInputEvent::KeyDown:
      case TInputEvent::KeyUp:
        KeyInput(e);
        break;
      case TInputEvent::Char:
        CharInput(e, false);
        break;
      case TInputEvent::SysChar:
        CharInput(e, true);
        break;
      case TInputEvent::WindowClose:
        if (TForm* f = FormOfWindow(e.Window)) f->Close();
        break;
      case TInputEvent::WindowExposed:
        if (TForm* f = FormOfWindow(e.Window); f && f->FOnScreen) {
          f->FPresent = TRegion({0, 0, f->FBuffer.Width, f->FBuffer.Height});
          PresentForm(f);
        }
        break;
      case TInputEvent::WindowLeave:
        if (TForm* f = FormOfWindow(e.Window); f && f == FHoverForm && !FCapture) SetHover(nullptr);
        break;
      case TInputEvent::WindowFocus:
        if (TForm* f = FormOfWindow(e.Window); f && f->FVisible) ActivateForm(f);
        break;
      case TInputEvent::WindowScale:
        if (TForm* f = FormOfWindow(e.Window)) f->SetScale(e.Scale);
        break;
      case TInputEvent::WindowBlur:
        if (TForm* f = FormOfWindow(e.Window); f && f == FActiveForm) {
          f->FActive = false;
          FActiveForm = nullptr;
        }
        break;
      case TInputEvent::CaptureLost:
        EndPresses();
        break;
      case TInputEvent::KeysReleased:
        ReleaseKeys();
        break;
      case TInputEvent::CancelPopups:
        if (OnCancelPopups) OnCancelPopups();
        break;
      case TInputEvent::ColorsChanged:
        for (TForm* f : FForms)
          if (f->FWindow) f->InvalidateAll();
        break;
      case TInputEvent::Quit:
        Terminate();
        break;
      default:
        break;
    }
  });
  ReleaseCanvases();
}

void TApplication::MouseInput(const TInputEvent& e) {
  TPoint screen{e.ScreenX, e.ScreenY};
  FShift = (FShift & ~(ssShift | ssAlt | ssCtrl)) | (e.Shift & (ssShift | ssAlt | ssCtrl));
  TMouseButton button = e.Button == 1 ? mbRight : e.Button == 2 ? mbMiddle : mbLeft;
  TShiftState buttonFlag = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
  // A press that only closed a pop-up reaches nothing, and nor does its release.
  bool taken = false;
  if (e.Kind == TInputEvent::MouseDown) {
    taken = OnMousePress && OnMousePress(e);
    if (taken) FTakenButtons |= buttonFlag;
    else FButtons |= buttonFlag;
  } else if (e.Kind == TInputEvent::MouseUp) {
    taken = FTakenButtons & buttonFlag;
    FTakenButtons &= ~buttonFlag;
    FButtons &= ~buttonFlag;
  }
  // X11 gives a release to the window of the press: the platform finds the
  // window under the pointer itself, as it does its own capture.
  TForm* form = FormAtScreen(screen);
  if (e.Kind == TInputEvent::MouseDown && !form) {
    // A press still queued for a window hidden since goes nowhere.
    form = FormOfWindow(e.Window);
    if (form && !form->FVisible) form = nullptr;
  }
  auto toClient = [&](TForm* f) { return f->ScreenToClient(screen); };
  auto local = [&](TControl* c) { return c->ScreenToClient(screen); };

  if (form) UpdateHover(form, toClient(form));
  else SetHover(nullptr);
  if (e.Kind == TInputEvent::MouseMove && OnMouseOver) OnMouseOver(FHover);
  if (taken) return;

  TShiftState shift = (FShift & (ssShift | ssAlt | ssCtrl)) | FButtons;
  switch (e.Kind) {
    case TInputEvent::MouseMove: {
      TControl* target = FCapture ? FCapture : form ? FindControl(form, toClient(form), false) : nullptr;
      if (!target) return;
      TPoint p = local(target);
      target->MouseMove(shift, p.X, p.Y);
      return;
    }
    case TInputEvent::MouseDown: {
      if (!form) return;
      if (form != FActiveForm) ActivateForm(form);
      TControl* target = FindControl(form, toClient(form), false);
      TPoint p = local(target);
      uint64_t now = Now();
      const int32_t slack = kDoubleClickDistance * form->Scale();
      bool dbl = FLastPressControl == target && FLastPressButton == e.Button && !FLastPressWasDouble &&
                 now - FLastPressTime <= FBackend.DoubleClickTimeMs() && std::abs(screen.X - FLastPressPos.X) <= slack &&
                 std::abs(screen.Y - FLastPressPos.Y) <= slack && (target->FControlStyle & csDoubleClicks);
      FLastPressControl = target;
      if (button == mbLeft) FLeftPressControl = target;
      FLastPressButton = e.Button;
      FLastPressTime = now;
      FLastPressPos = screen;
      FLastPressWasDouble = dbl;
      if (button == mbLeft && (target->FControlStyle & csCaptureMouse)) FCapture = target;
      FDispatchTarget = target;
      if (dbl) {
        if (button == mbLeft && (target->FControlStyle & csClickEvents)) target->DblClick();
        if (FDispatchTarget) target->MouseDown(button, shift | ssDouble, p.X, p.Y);
      } else {
        if (button == mbLeft) {
          if (target->FControlStyle & csClickEvents)
            target->ChangeControlState(csClicked, 0);
          target->ChangeControlState(csLButtonDown, 0);
        }
        target->MouseDown(button, shift, p.X, p.Y);
      }
      FDispatchTarget = nullptr;
      return;
    }
    case TInputEvent::MouseUp: {
      TControl* target = FCapture ? FCapture : form ? FindControl(form, toClient(form), false) : nullptr;
      if (button == mbLeft && FCapture) FCapture = nullptr;
      if (button == mbLeft) {
        // A click takes the press and the release on one control: a release
        // anywhere else ends that press without one.
        if (FLeftPressControl && FLeftPressControl != target)
          FLeftPressControl->ChangeControlState(0, csClicked | csLButtonDown);
        FLeftPressControl = nullptr;
      }
      if (!target) return;
      TPoint p = local(target);
      FDispatchTarget = target;
      if (button == mbLeft) {
        target->ChangeControlState(0, csLButtonDown);
        if (target->FControlState & csClicked) {
          target->ChangeControlState(0, csClicked);
          // A handler's error is reported here, so the release still reaches
          // the control and it leaves its pressed state.
          if (target->ClientRect().Contains(p.X, p.Y)) Guard([&] { target->Click(); });
        }
      }
      if (FDispatchTarget) target->MouseUp(button, shift, p.X, p.Y);
      if (FDispatchTarget && button == mbRight && OnContextPopup) {
        // The menu of the control, or of the nearest parent that has one.
        for (TControl* c = target; c; c = c->FParent)
          if (c->FPopupMenu) {
            OnContextPopup(c->FPopupMenu, c, screen);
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

void TApplication::UpdateHover(TForm* form, TPoint client) {
  FHoverForm = form;
  SetHover(FindControl(form, client, true));
}

void TApplication::SetHover(TControl* c) {
  if (c == FHover) return;
  TControl* old = FHover;
  FHover = c;
  if (!c) FHoverForm = nullptr;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (c && FHover == c) c->Perform(CM_MOUSEENTER);
  UpdateCursor();
  if (OnMouseOver) OnMouseOver(FHover);
}

void TApplication::UpdateCursor() {
  TCursor index = crDefault;
  for (TControl* c = FHover; c; c = c->FParent)
    if (c->FCursor != crDefault) {
      index = c->FCursor;
      break;
    }
  TCursorHandle h = Screen ? Screen->Cursors(index == crDefault ? crArrow : index) : 0;
  if (!h) h = FBackend.SystemCursor(crArrow);
  if (h != FShownCursor) {
    FShownCursor = h;
    FBackend.SetCursor(h);
  }
}

void TApplication::KeyInput(const TInputEvent& e) {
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
  TForm* form = FActiveForm ? FActiveForm : FormOfWindow(e.Window);
  // The other repeats belong to the form that handled the press: once the
  // keyboard has moved on (Enter that played again), they go nowhere.
  if (e.Kind == TInputEvent::KeyDown && e.Repeat && press.Form != form) return;
  if (!form || !form->FVisible) return;
  TShiftState shift = FShift;
  TWinControl* focused = form->FActiveControl;
  // A key with Alt (and not AltGr, which is Ctrl+Alt) belongs to the system and
  // the accelerators, never to a control's own keys: Alt+Space is the window's
  // menu, not a press on the focused button.
  const bool systemKey = (shift & ssAlt) && !(shift & ssCtrl);
  if (e.Kind == TInputEvent::KeyDown) {
    press = {nullptr, form};
    if (systemKey) return;
    if (key == VK_TAB && !(focused && focused->WantsKey(key)) && !(shift & (ssAlt | ssCtrl))) {
      form->SelectNext(!(shift & ssShift));
      return;
    }
    bool dialogKey = key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT || key == VK_UP ||
                     key == VK_DOWN;
    if (dialogKey && !(focused && focused->WantsKey(key))) {
      TMessage m{CM_DIALOGKEY, key, (shift & ssAlt) ? KF_ALTDOWN_BIT : 0, 0};
      form->WndProc(m);
      if (m.Result != 0) return;
    }
    TWinControl* target = focused ? focused : form;
    press.Control = target;
    target->KeyDown(key, shift);
  } else if (!systemKey) {
    TWinControl* target = focused ? focused : form;
    target->KeyUp(key, shift);
  }
}

void TApplication::EndPresses() {
  const bool left = FButtons & ssLeft;
  FButtons = 0;
  FTakenButtons = 0;
  // No click: the press did not end on its control.
  if (FLeftPressControl) FLeftPressControl->ChangeControlState(0, csClicked | csLButtonDown);
  FLeftPressControl = nullptr;
  TControl* target = FCapture;
  FCapture = nullptr;
  if (!target || !left) return;
  // Off the control's corner, so that nothing takes the release for a choice.
  FDispatchTarget = target;
  target->MouseUp(mbLeft, FShift & (ssShift | ssAlt | ssCtrl), -1, -1);
  FDispatchTarget = nullptr;
}

void TApplication::ReleaseKeys() {
  // The keys are up by the time the keyboard comes back.
  FShift &= ~(ssShift | ssAlt | ssCtrl);
  for (size_t k = 0; k < FKeyPresses.size(); ++k) {
    TWinControl* t = FKeyPresses[k].Control;
    FKeyPresses[k] = {};
    uint16_t key = uint16_t(k);
    if (t) t->KeyUp(key, FShift);
  }
}

void TApplication::CharInput(const TInputEvent& e, bool sysChar) {
  TForm* form = FActiveForm ? FActiveForm : FormOfWindow(e.Window);
  if (!form || !form->FVisible) return;
  TWinControl* focused = form->FActiveControl;
  if (sysChar || !(focused && focused->WantsChars())) {
    TMessage m{CM_DIALOGCHAR, static_cast<unsigned char>(e.Code), sysChar ? KF_ALTDOWN_BIT : 0, 0};
    form->WndProc(m);
    if (m.Result != 0 || sysChar) return;
  }
  char ch = e.Code;
  (focused ? focused : static_cast<TWinControl*>(form))->KeyPress(ch);
}

void TApplication::ActivateForm(TForm* f) {
  if (FActiveForm == f) return;
  if (FActiveForm) FActiveForm->FActive = false;
  FActiveForm = f;
  if (!f) return;
  f->FActive = true;
  // The focused control learns that it holds the keyboard again.
  f->FocusControlChanged(f->FActiveControl);
}

void TApplication::ControlDestroyed(TControl* c) {
  if (FHover == c) FHover = nullptr;
  if (FCapture == c) FCapture = nullptr;
  if (FLastPressControl == c) FLastPressControl = nullptr;
  if (FLeftPressControl == c) FLeftPressControl = nullptr;
  if (FDispatchTarget == c) FDispatchTarget = nullptr;
  for (TKeyPress& p : FKeyPresses) {
    if (p.Control == c) p.Control = nullptr;
    if (p.Form == c) p.Form = nullptr;
  }
}

}  // namespace plat
