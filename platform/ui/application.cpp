// The application: its forms, the message loop, error reporting and the timers.
#include "platform/ui/forms.h"

#include <algorithm>

#include "platform/ui/menus.h"
#include "platform/core/system.h"

namespace plat {

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  if (Application) Application->TimerDestroyed(this);
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  FRunning = false;
  if (FEnabled && FInterval != 0 && FOnTimer && Application) {
    FRunning = true;
    FDueAt = Application->Now() + FInterval;
    Application->TimerChanged(this);
  }
}

// ---- TApplication ----

TApplication::TApplication(TBackend& backend) : TComponent(nullptr), FBackend(backend) {
  Application = this;
  Screen = new TScreen;
  InstallPopupServices(*this);
  // The default title is the program's name.
  FTitle = ProgramName();
  if (FTitle.empty()) FTitle = "mirandelle";
}

TApplication::~TApplication() {
  // Forms and their controls go first, while the application still answers them.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  delete Screen;
  Screen = nullptr;
  Application = nullptr;
}

void TApplication::SetIcon(const TBitmap& icon, TPixel transparentKey) {
  FIcon.Assign(&icon);
  FIconKey = transparentKey;
  FHaveIcon = true;
  for (TForm* f : FForms)
    if (f->WindowId()) FBackend.SetWindowIcon(f->WindowId(), FIcon.Picture(f->Scale()), FIconKey);
}

void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
  if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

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
    timeout = due > now ? int64_t(due - now) : 0;
  }
  TInputEvent e;
  if (FBackend.WaitEvent(e, timeout)) DispatchInput(e);
  ProcessMessages();
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    OnException(e);
    return;
  }
  FBackend.ShowMessageBox(FTitle, e.what());
}

bool TApplication::NextTimerDue(uint64_t& due) const {
  bool any = false;
  for (const TTimer* t : FTimers)
    if (t->FRunning && (!any || t->FDueAt < due)) {
      due = t->FDueAt;
      any = true;
    }
  return any;
}

void TApplication::TimerChanged(TTimer* t) {
  t->FSerial = ++FTimerSerial;
  if (std::find(FTimers.begin(), FTimers.end(), t) == FTimers.end()) FTimers.push_back(t);
}

void TApplication::TimerDestroyed(TTimer* t) {
  FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), t), FTimers.end());
}

void TApplication::FireDueTimers() {
  uint64_t now = Now();
  // Each timer ticks at most once per call; ties go in the order the timers started.
  std::vector<TTimer*> fired;
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* t : FTimers) {
      if (!t->FRunning || t->FDueAt > now) continue;
      if (std::find(fired.begin(), fired.end(), t) != fired.end()) continue;
      if (!next || t->FDueAt < next->FDueAt || (t->FDueAt == next->FDueAt && t->FSerial < next->FSerial)) next = t;
    }
    if (!next) break;
    fired.push_back(next);
    next->FDueAt += next->FInterval;
    if (next->FDueAt <= now) next->FDueAt = now + next->FInterval;
    TNotifyEvent handler = next->FOnTimer;
    Guard([&] { handler(next); });
    ReleaseCanvases();
    if (FTerminated) break;
  }
}

}  // namespace plat
