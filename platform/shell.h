// Starting the desktop's helper programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Hands a document or address to the desktop's opener, without waiting;
// raises EPlatformError, naming the target, when the opener cannot be started.
void OpenDocument(std::string_view target);

// Starts a program found on PATH with exactly these arguments (no shell),
// without waiting for it and without leaving a zombie behind. False when it
// could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace plat
