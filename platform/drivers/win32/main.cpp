// The program's entry point on Windows. A GUI program has no terminal: a
// failure at start-up shows in a message box.
#include <exception>

#include "platform/drivers/win32/win32_backend.h"

#include <windows.h>

// The C run-time calls wWinMain (built with -municode) as Windows declares
// it: WINAPI, which on x86 is another calling convention than C's.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    auto backend = plat::CreateWin32Backend();
    plat::RunProgram(*backend);
  } catch (const std::exception& e) {
    plat::ShowStartupError("mirandelle", e.what());
    return 1;
  }
  return 0;
}
