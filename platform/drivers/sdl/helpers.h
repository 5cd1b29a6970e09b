// Starting the desktop's helper programs on Linux.
#pragma once

#include <string>
#include <vector>

namespace plat {

// Starts a program found on PATH with exactly these arguments (no shell),
// without waiting for it and without leaving a zombie behind. False when it
// could not be started.
bool SpawnDetached(const std::vector<std::string>& argv);

}  // namespace plat
