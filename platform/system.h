// What each system's own files give the shared platform (platform/linux/, platform/win32/).
#pragma once

#include <string>

namespace plat {

// The name the program was started under, without folder or extension; empty
// when the system cannot say.
std::string ProgramName();

}  // namespace plat
