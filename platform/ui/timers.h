// Timers: the repeating timer components, and the queue that says which falls due next.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"

namespace plat {

class TTimer;

// The running timers and when each falls due. It knows nothing of the clock:
// the caller passes the time.
class TTimerQueue {
 public:
  // Starts a timer's countdown again from now (it ticks after its interval).
  void Start(TTimer* timer, uint64_t now);
  // The timer no longer ticks (freed, disabled or without a handler).
  void Stop(const TTimer* timer);
  bool Running(const TTimer* timer) const;
  // When a running timer falls due (0 when it does not run).
  uint64_t DueAt(const TTimer* timer) const;
  // When the next timer falls due; false when none runs.
  bool NextDue(uint64_t& due) const;
  // Fires the timers that are due by now, in the order they fall due; each
  // ticks at most once per call, and ties go in the order the timers
  // started. run calls the handler; stop, when it answers true, ends the
  // round early (the program is ending).
  template <class TRun, class TStop>
  void FireDue(uint64_t now, TRun&& run, TStop&& stop);

 private:
  struct TEntry {
    TTimer* Timer;
    uint64_t Due;
    uint64_t Serial;
  };
  // The next timer due by now that has not ticked in this round; it is
  // rescheduled before it is returned.
  TTimer* TakeDue(uint64_t now, const std::vector<TTimer*>& fired);

  std::vector<TEntry> FEntries;
  uint64_t FSerial = 0;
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
  uint64_t DueAt() const;
  bool Running() const;

 private:
  void UpdateTimer();

  bool FEnabled = true;
  uint32_t FInterval = 1000;
  TNotifyEvent FOnTimer;
};

template <class TRun, class TStop>
void TTimerQueue::FireDue(uint64_t now, TRun&& run, TStop&& stop) {
  std::vector<TTimer*> fired;
  while (TTimer* next = TakeDue(now, fired)) {
    fired.push_back(next);
    run(next);
    if (stop()) break;
  }
}

}  // namespace plat
