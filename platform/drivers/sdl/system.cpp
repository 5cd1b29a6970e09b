// The program's name as glibc keeps it from the command line; pages of the
// program's file given back, fresh pages backed at once.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/core/system.h"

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

void PopulateMemory(void* data, size_t size) {
  // Every page the block touches; a kernel older than 5.14 refuses, and the
  // pages then come one fault at a time, as without the call.
  static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  uintptr_t first = uintptr_t(data) & ~(page - 1);
  uintptr_t end = (uintptr_t(data) + size + page - 1) & ~(page - 1);
  if (size) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

}  // namespace plat
