// The desktop's opener, asked through the display back end.
#pragma once

#include <string_view>

namespace plat {

// Hands a document or address to the desktop's opener, without waiting;
// raises EPlatformError, naming the target, when the opener cannot be started.
void OpenDocument(std::string_view target);

}  // namespace plat
