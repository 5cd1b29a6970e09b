// Lookup of the resources that the build embeds.
#include "platform/core/resources.h"

#include <string>

#include "platform/core/errors.h"

namespace plat {

// Finds embedded bytes by a linear scan of a constant table, comparing names exactly, case
// included. The spans returned point straight at the table's data, so nothing is copied.
struct TEmbeddedResource {
  std::string_view Name;
  const uint8_t* Data;
  size_t Size;
};
extern const TEmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

std::span<const uint8_t> TryFindResource(std::string_view name) {
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i)
    if (kEmbeddedResources[i].Name == name) return {kEmbeddedResources[i].Data, kEmbeddedResources[i].Size};
  return {};
}

std::string ScaledResourceName(std::string_view name, int32_t scale) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) dot = name.size();
  return std::string(name.substr(0, dot)) + "@" + std::to_string(scale) + "x" + std::string(name.substr(dot));
}

std::span<const uint8_t> FindResource(std::string_view name) {
  auto r = TryFindResource(name);
  // Tests the pointer and not the size, so an empty entry with a non-null pointer still counts as
  // found.
  if (r.data() == nullptr) throw EResourceError("ressource \"" + std::string(name) + "\" absente du programme");
  return r;
}

}  // namespace plat
