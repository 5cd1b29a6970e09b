// The program's name as glibc keeps it from the command line.
#include <cerrno>

#include "platform/system.h"

namespace plat {

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return name ? name : "";
}

}  // namespace plat
