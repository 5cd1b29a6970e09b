// Components: ownership, names, the loading state and the event type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class TObject {
 public:
  virtual ~TObject() = default;
};

// An event bound to an object's method; called with the object that raises it.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls an event only when a handler is attached. The handler runs from a
// copy: it may reassign the very event that called it.
inline void Fire(const TNotifyEvent& event, TObject* sender) {
  if (!event) return;
  TNotifyEvent handler = event;
  handler(sender);
}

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
