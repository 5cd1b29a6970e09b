// The program's name as glibc keeps it from the command line; pages of the
// program's file given back.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/system.h"

namespace plat {

std::string ProgramName() {
  const char* name = program_invocation_short_name;
  return name ? name : "";
}

void ReleaseEmbeddedBytes(const void* data, size_t size) {
  // Only the pages wholly inside: the others hold bytes still in use.
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t first = (uintptr_t(data) + page - 1) & ~(page - 1);
  uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

}  // namespace plat
