// Timers: starting and stopping them, and the order in which due timers tick.
#include "platform/ui/timers.h"

#include <algorithm>

#include "platform/ui/application.h"

namespace plat {

// ---- TTimerQueue ----

void TTimerQueue::Start(TTimer* timer, uint64_t now) {
  // Removing any earlier entry keeps one per timer; the new serial puts a restarted timer behind
  // others due at the same moment.
  Stop(timer);
  FEntries.push_back({timer, now + timer->Interval(), ++FSerial});
}

void TTimerQueue::Stop(const TTimer* timer) {
  std::erase_if(FEntries, [timer](const TEntry& e) { return e.Timer == timer; });
}

bool TTimerQueue::Running(const TTimer* timer) const {
  return std::any_of(FEntries.begin(), FEntries.end(), [timer](const TEntry& e) { return e.Timer == timer; });
}

uint64_t TTimerQueue::DueAt(const TTimer* timer) const {
  for (const TEntry& e : FEntries)
    if (e.Timer == timer) return e.Due;
  return 0;
}

bool TTimerQueue::NextDue(uint64_t& due) const {
  bool any = false;
  for (const TEntry& e : FEntries)
    if (!any || e.Due < due) {
      // The caller's value of due is not read before the first entry sets it, and it stays
      // untouched when the queue is empty.
      due = e.Due;
      any = true;
    }
  return any;
}

TTimer* TTimerQueue::TakeDue(uint64_t now, const std::vector<TTimer*>& fired) {
  TEntry* next = nullptr;
  for (TEntry& e : FEntries) {
    if (e.Due > now) continue;
    if (std::find(fired.begin(), fired.end(), e.Timer) != fired.end()) continue;
    if (!next || e.Due < next->Due || (e.Due == next->Due && e.Serial < next->Serial)) next = &e;
  }
  if (!next) return nullptr;
  // A tick that came late does not make the next one early: when a whole
  // interval has been missed, the count starts again from now.
  next->Due += next->Timer->Interval();
  // With an interval of 100 and a tick due at 1000, a call at 1030 sets 1100, keeping the rhythm;
  // a call at 1250 finds 1100 already past and sets 1350.
  if (next->Due <= now) next->Due = now + next->Timer->Interval();
  return next->Timer;
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
  // The queue holds plain pointers, so a timer must leave it before its memory goes.
  if (Application) Application->Timers().Stop(this);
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
  // Unlike the other setters this has no check for an equal value, so setting a handler on a
  // running timer restarts its countdown.
  UpdateTimer();
}

uint64_t TTimer::DueAt() const { return Application ? Application->Timers().DueAt(this) : 0; }

bool TTimer::Running() const { return Application && Application->Timers().Running(this); }

void TTimer::UpdateTimer() {
  if (!Application) return;
  // A zero interval counts as stopped; otherwise the timer would be due again at once.
  if (FEnabled && FInterval != 0 && FOnTimer)
    Application->Timers().Start(this, Application->Now());
  else
    Application->Timers().Stop(this);
}

}  // namespace plat
