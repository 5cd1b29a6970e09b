// The windows' accessible description: the list a window's controls fill, and what changed in it.
#include "platform/ui/access.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/forms.h"

namespace plat {

// Builds a flat list of a window's accessible objects and compares two such lists by id. Controls
// append their nodes through Add, which turns the control's own coordinates into scaled ones of
// the whole window, frame included. DiffAccess then sorts the ids into those new or altered and
// those gone.
TAccessList::TAccessList(const TForm& form) : FScale(form.Scale()), FFrame(form.FrameWidth()) {}

TAccessNode& TAccessList::Add(const TControl& from, uint32_t id, uint32_t parent, TAccessRole role, std::string name,
                              uint32_t states, const TRect& bounds, std::string action) {
  TAccessNode& n = FNodes.emplace_back();
  n.Id = id;
  n.Parent = parent;
  n.Role = role;
  n.Name = std::move(name);
  n.States = states;
  const TPoint o = from.FormOrigin();
  n.Bounds = bounds.Offset(o.X + FFrame, o.Y + FFrame).Scaled(FScale);
  n.Action = std::move(action);
  return n;
}

std::string SpokenCaption(std::string_view caption) {
  std::string out;
  while (!caption.empty() && caption.back() == ' ') caption.remove_suffix(1);
  while (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
  for (size_t i = 0; i < caption.size(); ++i) {
    // Skips the marker and keeps what follows: "A && B" gives "A & B", while a lone "&" at the end
    // is dropped.
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    else if (caption[i] == '&') continue;
    out += caption[i];
  }
  return out;
}

void DiffAccess(const std::vector<TAccessNode>& before, const std::vector<TAccessNode>& after,
                std::vector<uint32_t>& changed, std::vector<uint32_t>& removed) {
  changed.clear();
  removed.clear();
  std::unordered_map<uint32_t, const TAccessNode*> old;
  for (const TAccessNode& n : before) old[n.Id] = &n;
  for (const TAccessNode& n : after) {
    auto it = old.find(n.Id);
    if (it == old.end() || !(*it->second == n)) changed.push_back(n.Id);
    // Ids still in the map after this loop are missing from the new list.
    if (it != old.end()) old.erase(it);
  }
  for (const TAccessNode& n : before)
    if (old.count(n.Id)) removed.push_back(n.Id);
}

}  // namespace plat
