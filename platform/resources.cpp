// Lookup of the resources that the build embeds.
#include "resources.h"

#include <string>

#include "errors.h"

namespace plat {

// Finds an embedded resource by exact name in a linear scan, the first match winning, and returns
// a view of the embedded bytes themselves.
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

std::span<const uint8_t> FindResource(std::string_view name) {
  auto r = TryFindResource(name);
  // Tests the pointer and not the length: a resource of zero bytes at a non-null address still
  // counts as found.
  if (r.data() == nullptr) throw EResourceError("ressource \"" + std::string(name) + "\" absente du programme");
  return r;
}

}  // namespace plat
