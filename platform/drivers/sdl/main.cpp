// The program's entry point on Linux.
#include <cstdio>

#include "platform/draw/text.h"
#include "platform/drivers/sdl/sdl_backend.h"

// Runs the program on SDL, turning a std::exception into exit status 1.
int main() {
  try {
    plat::PrepareText();
    auto backend = plat::CreateSDLBackend();
    // If this throws, unwinding quits SDL before the handler prints.
    plat::RunProgram(*backend);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirandelle: %s\n", e.what());
    return 1;
  }
  return 0;
}
