// The program's entry point on the skeleton display.
#include <cstdio>
#include <exception>

#include "platform/draw/text.h"
#include "platform/drivers/skeleton/skeleton_backend.h"

int main() {
  try {
    plat::PrepareText();
    auto backend = plat::CreateSkeletonBackend();
    plat::RunProgram(*backend);
  } catch (const std::exception& e) {
    // Before there is a window a failure is shown the system's way.
    std::fprintf(stderr, "mirandelle: %s\n", e.what());
    return 1;
  }
  return 0;
}
