// Resources compiled into the program, found by file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plat {

// The bytes of an embedded resource; throws EResourceError when there is none.
std::span<const uint8_t> FindResource(std::string_view name);
// Empty when there is no such resource.
std::span<const uint8_t> TryFindResource(std::string_view name);
// The name of a resource's drawing for a scale: "cards.bmp" at 2 is "cards@2x.bmp".
std::string ScaledResourceName(std::string_view name, int32_t scale);

}  // namespace plat
