// Counts the heap allocations a piece of code makes, for tests that show a path allocates nothing.
#pragma once

namespace testutil {

// Only programs that link alloc_counter.cpp have these: that file replaces the global
// operator new, so it goes into the allocation tests' own program and no other.
void StartCountingAllocations();
long StopCountingAllocations();

// The allocations made, by any thread, while the code runs.
template <class TCode>
long CountAllocations(TCode&& code) {
  StartCountingAllocations();
  code();
  return StopCountingAllocations();
}

}  // namespace testutil
