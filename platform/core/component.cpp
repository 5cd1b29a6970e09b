// Component ownership.
#include "platform/core/component.h"

#include <algorithm>
#include <strings.h>

namespace plat {

// Keeps the ownership tree. A component built with an owner is appended to the owner's list, and
// its destructor takes it out again. Notification tells the siblings at both moments, and the
// owner too at removal.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  FComponentState |= csDestroying;
  // The list is read afresh on each turn because the deleted child erases itself through
  // RemoveComponent; an iterator kept across the delete would be invalid.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    delete last;  // its destructor removes it from this list
  }
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (TComponent* c : FComponents)
    if (c->FName.size() == name.size() && strncasecmp(c->FName.data(), name.data(), name.size()) == 0) return c;
  return nullptr;
}

void TComponent::Loaded() { FComponentState &= ~csLoading; }

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* c) {
  FComponents.push_back(c);
  c->FOwner = this;
  for (TComponent* other : FComponents)
    if (other != c) other->Notification(c, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(FComponents.begin(), FComponents.end(), c);
  if (it != FComponents.end()) FComponents.erase(it);
  c->FOwner = nullptr;
  // c is already in its base destructor and off the list, so receivers may compare its pointer but
  // must not use it as its derived type.
  Notification(c, TOperation::opRemove);
  for (TComponent* other : FComponents) other->Notification(c, TOperation::opRemove);
}

}  // namespace plat
