// A display that shows nothing: where a new system's display starts.
#pragma once

#include <memory>

#include "platform/drivers/backend.h"

namespace plat {

std::unique_ptr<TBackend> CreateSkeletonBackend();

}  // namespace plat
