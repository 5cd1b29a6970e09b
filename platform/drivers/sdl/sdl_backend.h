// The display back end on SDL2: one software-framebuffer OS window per form.
#pragma once

#include <memory>

#include "platform/drivers/backend.h"

namespace plat {

// Makes the SDL back end; throws EPlatformError (with a plain message) when
// there is no display to show windows on.
std::unique_ptr<TBackend> CreateSDLBackend();

}  // namespace plat
