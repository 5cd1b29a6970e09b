// The program's entry point on Linux.
#include <cstdio>

#include "platform/sdl/sdl_backend.h"
#include "platform/text.h"
#include "program.h"

// Prepares text handling, creates the SDL back end and runs the program on it; a standard
// exception becomes exit code 1.
int main() {
  try {
    plat::PrepareText();
    auto backend = plat::CreateSDLBackend();
    app::Run(*backend);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirandelle: %s\n", e.what());
    return 1;
  }
  return 0;
}
