// The program's entry point in the browser: the page's loop calls it from then on.
#include <exception>

#include "platform/draw/text.h"
#include "platform/drivers/web/web_backend.h"

int main() {
  try {
    plat::PrepareText();
    plat::StartWebProgram();
  } catch (const std::exception& e) {
    plat::ShowStartFailure(e.what());
    return 1;
  }
  // Returning keeps the page's runtime: the DOM's events run the program.
  return 0;
}
