// The program's entry point on Windows. A GUI program has no terminal: a
// failure at start-up shows in a message box.
#include <exception>

#include "platform/win32/win32_backend.h"
#include "program.h"

// The C run-time calls wWinMain (built with -municode). Its arguments go
// unused, so they are declared without <windows.h>, which stays in platform/win32/.
extern "C" int wWinMain(void*, void*, wchar_t*, int) {
  try {
    auto backend = plat::CreateWin32Backend();
    app::Run(*backend);
  } catch (const std::exception& e) {
    plat::ShowStartupError("mirandelle", e.what());
    return 1;
  }
  return 0;
}
