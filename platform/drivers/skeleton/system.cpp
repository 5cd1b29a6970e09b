// The system calls, where the system offers none of them.
#include "platform/core/system.h"

namespace plat {

// The system cannot say: the program's own name.
std::string ProgramName() { return "mirandelle"; }

// Without a way to drop pages and read them again, the bytes stay.
void ReleaseEmbeddedBytes(const void*, size_t) {}

// Pages then come one fault at a time, at their first write.
void PopulateMemory(void*, size_t) {}

}  // namespace plat
