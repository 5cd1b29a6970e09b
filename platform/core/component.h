// Components: ownership, names, the loading state and the event types.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace plat {

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event bound to an object's method; called with the object that raises it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls an event of any kind only when a handler is attached. The handler
// runs from a copy: it may reassign or clear the very event that called it.
template <class... TParams, class... TArgs>
void Fire(const std::function<void(TParams...)>& event, TArgs&&... args) {
  if (!event) return;
  std::function<void(TParams...)> handler = event;
  handler(std::forward<TArgs>(args)...);
}

// An event with any number of listeners, told in the order they were added.
// A listener may add or remove listeners (itself too) while it runs: those
// added wait for the next call, those removed are not told. Telling them
// allocates nothing, so input stays free of allocations.
template <class TSignature>
class TListeners;

template <class TResult, class... TParams>
class TListeners<TResult(TParams...)> {
 public:
  using THandler = std::function<TResult(TParams...)>;

  // Adds a listener; the number it returns removes it again.
  int Add(THandler handler) {
    FItems.emplace_back(++FLastId, std::move(handler));
    return FLastId;
  }
  void Remove(int id) {
    std::erase_if(FItems, [id](const auto& item) { return item.first == id; });
  }
  bool Empty() const { return FItems.empty(); }

  // Tells every listener.
  void Call(TParams... args) const {
    ForEach([&](const THandler& handler) { handler(args...); });
  }
  // Tells every listener that answers yes or no; true when any said yes.
  bool CallAny(TParams... args) const
    requires std::is_same_v<TResult, bool>
  {
    bool any = false;
    ForEach([&](const THandler& handler) { any = handler(args...) || any; });
    return any;
  }

 private:
  // By number rather than by place, as the list may change on the way; each
  // handler runs from a copy, so it may remove itself.
  template <class F>
  void ForEach(F&& call) const {
    const int last = FLastId;
    for (int done = 0;;) {
      auto it = std::find_if(FItems.begin(), FItems.end(), [done](const auto& item) { return item.first > done; });
      if (it == FItems.end() || it->first > last) return;
      done = it->first;
      THandler handler = it->second;
      call(handler);
    }
  }

 private:
  std::vector<std::pair<int, THandler>> FItems;
  int FLastId = 0;
};

enum TComponentStateFlag : uint32_t {
  csLoading = 1u << 0,     // a stored layout is being applied
  csDesigning = 1u << 1,   // never set at run time; kept for the controls that test it
  csDestroying = 1u << 2,
};

enum class TOperation { opInsert, opRemove };

// A component owns the components created with it as owner and frees them
// (last created first) when it is freed itself.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const { return FComponents[static_cast<size_t>(index)]; }
  // The owned component of that name (case-insensitive), or null.
  TComponent* FindComponent(std::string_view name) const;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t tag) { FTag = tag; }

  uint32_t ComponentState() const { return FComponentState; }
  bool Loading() const { return (FComponentState & csLoading) != 0; }
  bool Designing() const { return (FComponentState & csDesigning) != 0; }
  bool Destroying() const { return (FComponentState & csDestroying) != 0; }
  // Marks the component as being read from a stored layout.
  void BeginLoading() { FComponentState |= csLoading; }
  // Called once the stored layout of the component's window has been read.
  virtual void Loaded();

  // Told when a component of the same owner is inserted or freed, so that
  // references to it can be dropped.
  virtual void Notification(TComponent* AComponent, TOperation operation);

  // Frees the component (and everything it owns).
  void Free() { delete this; }

 private:
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::string FName;
  int32_t FTag = 0;
  uint32_t FComponentState = 0;
};

}  // namespace plat
