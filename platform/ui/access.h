// What the windows tell a screen reader: each control describes its objects,
// and the application keeps each window's description current for the back end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drivers/backend.h"

namespace plat {

class TForm;

// The objects of one window, in the order its controls describe them (parents first).
class TAccessList {
 public:
  explicit TAccessList(const TForm& form);
  // Adds an object; its bounds are in the client pixels of the control that adds it.
  TAccessNode& Add(const class TControl& from, uint32_t id, uint32_t parent, TAccessRole role, std::string name,
                   uint32_t states, const TRect& bounds, std::string action = {});
  const std::vector<TAccessNode>& Nodes() const { return FNodes; }
  std::vector<TAccessNode>& Nodes() { return FNodes; }

 private:
  int32_t FScale = 1, FFrame = 0;
  std::vector<TAccessNode> FNodes;
};

// A caption as a reader says it: the accelerator's "&" gone ("&&" is one
// "&"), without the spaces that pad it on the screen.
std::string SpokenCaption(std::string_view caption);

// What changed between two descriptions of a window: the ids new or different, and those gone.
void DiffAccess(const std::vector<TAccessNode>& before, const std::vector<TAccessNode>& after,
                std::vector<uint32_t>& changed, std::vector<uint32_t>& removed);

}  // namespace plat
