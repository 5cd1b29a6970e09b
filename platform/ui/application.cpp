// The application: its forms, the message loop, window events and error reporting.
#include "platform/ui/application.h"

#include <algorithm>

#include "platform/core/system.h"
#include "platform/ui/access.h"
#include "platform/ui/forms.h"

namespace plat {

// Drives the windows from one loop: input goes to the router or a form, due timers fire, then
// damaged windows are painted and their accessible descriptions compared with the last ones sent.
// Forms register on creation and are forgotten on destruction; lookup, painting, activation and
// accessibility share that list. Standard exceptions from input and timer handlers end in
// HandleException, so the loop goes on. Hiding a normal window is put off until after a paint
// pass.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

TApplication::TApplication(TBackend& backend)
    : TComponent(nullptr),
      FBackend(backend),
      FScreen(std::make_unique<TScreen>(backend)),
      FPainter(backend, [this](const std::exception& e) { HandleException(e); }),
      FRouter(*this) {
  Application = this;
  Screen = FScreen.get();
  FScreen->OnChange.Add([this] { UpdateCursor(); });
  // The default title is the program's name.
  FTitle = ProgramName();
  if (FTitle.empty()) FTitle = "mirandelle";
}

TApplication::~TApplication() {
  // Forms and their controls go first, while the application still answers them.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  FScreen.reset();
  Screen = nullptr;
  Application = nullptr;
}

void TApplication::SetIcon(const TBitmap& icon, TPixel transparentKey) {
  FIcon.Assign(&icon);
  FIconKey = transparentKey;
  FHaveIcon = true;
  for (TForm* f : FForms) GiveIconTo(f);
}

void TApplication::GiveIconTo(TForm* form) {
  if (FHaveIcon && form->WindowId()) FBackend.SetWindowIcon(form->WindowId(), FIcon.Picture(form->Scale()), FIconKey);
}

void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
  if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

TForm* TApplication::FormOfWindow(TWindowId id) const {
  // Zero means no window: without this test a form whose window is not made yet would match it.
  if (!id) return nullptr;
  for (TForm* f : FForms)
    if (f->WindowId() == id) return f;
  return nullptr;
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// Input comes first, then timers, then painting, so one paint shows what the handlers before it
// changed. Terminate called from an input handler stops the polling, but the paint still runs.
void TApplication::ProcessMessages() {
  TInputEvent e;
  while (!FTerminated && FBackend.PollEvent(e)) DispatchInput(e);
  FireDueTimers();
  PaintPending();
}

void TApplication::HandleMessage() {
  ProcessMessages();
  if (FTerminated) return;
  int64_t timeout = -1;
  uint64_t due = 0;
  if (NextTimerDue(due)) {
    uint64_t now = Now();
    // With a timer due at 1500 and the clock at 1480 the wait is 20 ms. An overdue timer gives 0;
    // the comparison keeps the unsigned difference from wrapping.
    timeout = due > now ? int64_t(due - now) : 0;
  }
  TInputEvent e;
  if (FBackend.WaitEvent(e, timeout)) DispatchInput(e);
  ProcessMessages();
}

void TApplication::PaintPending() {
  FPainter.PaintPending(FForms);
  // Any window taking over has shown by now.
  std::vector<TWindowId> due;
  // Swapped out first, so an id queued while these windows hide waits for the next pass and does
  // not disturb the loop.
  due.swap(FHidesDue);
  for (TWindowId id : due) FBackend.ShowWindow(id, false);
  UpdatePointerHold();
  UpdateAccess();
}

namespace {

TControl* AccessOwner(TControl* c, uint32_t id) {
  if (c->OwnsAccessId(id)) return c;
  if (!c->IsWindowed()) return nullptr;
  auto* w = static_cast<TWinControl*>(c);
  for (int i = 0; i < w->ControlCount(); ++i)
    if (TControl* found = AccessOwner(w->Controls(i), id)) return found;
  return nullptr;
}

}  // namespace

void TApplication::UpdateAccess() {
  if (!FBackend.WantsAccessibility()) return;
  std::vector<uint32_t> changed, removed;
  for (TForm* f : FForms) {
    if (!f->Visible() || !f->WindowId() || f->WindowKind() == TWindowKind::Tooltip) continue;
    TAccessList list(*f);
    f->DescribeAccess(list, 0);
    uint32_t focus = 0;
    for (const TAccessNode& n : list.Nodes())
      if (n.States & asFocused) focus = n.Id;
    // A form's first visit creates an empty entry, so all its objects count as changed and are
    // sent.
    TAccessShown& shown = FAccessShown[f];
    DiffAccess(shown.Nodes, list.Nodes(), changed, removed);
    if (changed.empty() && removed.empty() && focus == shown.Focus) continue;
    shown.Nodes = std::move(list.Nodes());
    shown.Focus = focus;
    FBackend.AccessibleChanged(f->WindowId(), shown.Nodes, changed, removed, focus);
  }
}

void TApplication::Announce(const TControl* from, std::string_view text) {
  if (!FBackend.WantsAccessibility()) return;
  if (TForm* f = GetParentForm(from); f && f->WindowId()) FBackend.Announce(f->WindowId(), text);
}

void TApplication::HideWindow(TWindowId id, TWindowKind kind) {
  if (kind == TWindowKind::Normal) {
    if (std::find(FHidesDue.begin(), FHidesDue.end(), id) == FHidesDue.end()) FHidesDue.push_back(id);
    return;
  }
  // The hold follows once the event or pass under way is done (a press that
  // closes a menu is still to be counted down).
  FBackend.ShowWindow(id, false);
}

void TApplication::KeepWindow(TWindowId id) { std::erase(FHidesDue, id); }

void TApplication::UpdatePointerHold() {
  bool menuUp = false;
  for (TForm* f : FForms) menuUp |= f->WindowKind() == TWindowKind::Popup && f->Visible() && f->OnScreen();
  // A menu starts the hold; once it closes, buttons still down prolong a hold already on but
  // cannot start one.
  const bool hold = menuUp || (FPointerHeld && FRouter.ButtonsDown());
  if (hold == FPointerHeld) return;
  // Keeps the back end's answer and not the wish, so a hold it refuses is asked for again at the
  // next update.
  FPointerHeld = FBackend.HoldPointer(hold);
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    OnException(e);
    return;
  }
  FBackend.ShowMessageBox(FTitle, e.what());
}

void TApplication::FireDueTimers() {
  FTimers.FireDue(
      Now(),
      [this](TTimer* t) {
        // A copy is called, so a handler may replace its timer's OnTimer while it runs. The guard
        // is per timer: an error in one leaves the others to fire.
        TNotifyEvent handler = t->OnTimer();
        Guard([&] { handler(t); });
      },
      [this] { return FTerminated; });
}

// The guard surrounds the whole switch, so after a handler's error is reported the pointer hold is
// still brought up to date. The cases that look up a form drop events whose window has none, such
// as late ones for a freed form.
void TApplication::DispatchInput(const TInputEvent& e) {
  Guard([&] {
    switch (e.Kind) {
      case TInputEvent::MouseMove:
      case TInputEvent::MouseDown:
      case TInputEvent::MouseUp:
        FRouter.Mouse(e);
        break;
      case TInputEvent::KeyDown:
      case TInputEvent::KeyUp:
        FRouter.Key(e);
        break;
      case TInputEvent::Char:
        FRouter.Char(e, false);
        break;
      case TInputEvent::SysChar:
        FRouter.Char(e, true);
        break;
      case TInputEvent::WindowClose:
        if (TForm* f = FormOfWindow(e.Window)) f->Close();
        break;
      case TInputEvent::WindowExposed:
        if (TForm* f = FormOfWindow(e.Window); f && f->OnScreen()) {
          // The picture is already in the buffer, so the whole of it is marked for sending and no
          // control paints again.
          f->PendingPresent() = TRegion({0, 0, f->Buffer().Width, f->Buffer().Height});
          FPainter.PresentForm(f);
        }
        break;
      case TInputEvent::WindowLeave:
        if (TForm* f = FormOfWindow(e.Window)) FRouter.PointerLeft(f);
        break;
      case TInputEvent::WindowFocus:
        if (TForm* f = FormOfWindow(e.Window); f && f->Visible()) ActivateForm(f);
        break;
      case TInputEvent::WindowScale:
        if (TForm* f = FormOfWindow(e.Window)) f->SetScale(e.Scale);
        break;
      case TInputEvent::WindowBlur:
        // A blur that arrives after another form has become active must not take the keyboard from
        // that one.
        if (TForm* f = FormOfWindow(e.Window); f && f == FActiveForm) {
          f->SetActive(false);
          FActiveForm = nullptr;
        }
        break;
      case TInputEvent::Quit:
        Terminate();
        break;
      case TInputEvent::ContextMenu:
        FRouter.ContextMenu(e);
        break;
      case TInputEvent::AccessAction:
      case TInputEvent::AccessFocus:
        if (TForm* f = FormOfWindow(e.Window); f && f->Visible())
          if (TControl* c = AccessOwner(f, e.Node)) {
            if (e.Kind == TInputEvent::AccessAction)
              c->AccessAction(e.Node);
            else
              c->AccessFocus(e.Node);
          }
        break;
      case TInputEvent::CaptureLost:
        FRouter.EndPresses();
        break;
      case TInputEvent::KeysReleased:
        FRouter.ReleaseKeys();
        break;
      case TInputEvent::CancelPopups:
        OnCancelPopups.Call();
        break;
      case TInputEvent::ColorsChanged:
        for (TForm* f : FForms)
          if (f->WindowId()) f->InvalidateAll();
        break;
      default:
        break;
    }
  });
  UpdatePointerHold();
}

void TApplication::ActivateForm(TForm* f) {
  if (FActiveForm == f) return;
  if (FActiveForm) FActiveForm->SetActive(false);
  FActiveForm = f;
  if (f) f->SetActive(true);
}

void TApplication::FormHidden(TForm* f) {
  if (FActiveForm == f) {
    // The keyboard passes to another shown window, the main one first.
    FActiveForm = nullptr;
    TForm* next = nullptr;
    // The first shown normal window is taken, and the main form replaces it if it comes later in
    // the list.
    for (TForm* other : FForms)
      if (other != f && other->Visible() && other->WindowKind() == TWindowKind::Normal && (!next || other == FMainForm))
        next = other;
    if (next) ActivateForm(next);
  }
  FRouter.FormHidden(f);
  OnFormHidden.Call(f);
}

void TApplication::FormDestroyed(TForm* f) {
  std::erase(FForms, f);
  // The map is keyed by address: a later form allocated at the same place would otherwise inherit
  // this description and report too little.
  FAccessShown.erase(f);
  if (FMainForm == f) FMainForm = nullptr;
  if (FActiveForm == f) FActiveForm = nullptr;
  FRouter.FormDestroyed(f);
}

}  // namespace plat
