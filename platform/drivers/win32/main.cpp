// The program's entry point on Windows. A GUI program has no terminal: a
// failure at start-up shows in a message box.
#include <exception>

#include "platform/drivers/win32/win32_backend.h"

// The C run-time calls wWinMain (built with -municode). Its arguments go
// unused, so they are declared without <windows.h>, which stays in the back end's other files.
extern "C" int wWinMain(void*, void*, wchar_t*, int) {
  try {
    auto backend = plat::CreateWin32Backend();
    plat::RunProgram(*backend);
  } catch (const std::exception& e) {
    plat::ShowStartupError("mirandelle", e.what());
    return 1;
  }
  return 0;
}
