// What each back end gives the shared platform besides its display (platform/drivers/<name>/system.cpp).
#pragma once

#include <cstddef>
#include <string>

namespace plat {

// The name the program was started under, without folder or extension; empty
// when the system cannot say.
std::string ProgramName();

// Gives back the memory of read-only bytes the program carries, once they
// have been decoded: the system reads them again from the program's file if
// they are ever touched again.
void ReleaseEmbeddedBytes(const void* data, size_t size);

// Has the system back a block of fresh memory that is about to be written
// (a window's pixels, a picture): one call, where each page would otherwise
// cost a fault at its first write. Nothing where the system has no such call.
void PopulateMemory(void* data, size_t size);

}  // namespace plat
