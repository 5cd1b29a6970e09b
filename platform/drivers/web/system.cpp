// The browser's answers to the system calls: a fixed name, and nothing to do with memory.
#include "platform/core/system.h"

namespace plat {

// A page has no program file to name it.
std::string ProgramName() { return "mirandelle"; }

// WebAssembly memory is one array: nothing can be given back or backed ahead.
void ReleaseEmbeddedBytes(const void*, size_t) {}

void PopulateMemory(void*, size_t) {}

}  // namespace plat
