// The program: creates the two windows and runs the message loop.
#include <cstdio>

#include "fin.h"
#include "jeu.h"
#include "platform/errors.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  try {
    auto backend = plat::CreateSDLBackend();
    plat::TApplication application(*backend);
    plat::TBitmap icon;
    icon.LoadFromResourceName("icon.bmp");
    application.SetIcon(icon, plat::RGBPixel(255, 0, 255));
    application.CreateForm(app::Form1);
    application.CreateForm(app::Form2);
    application.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mirandelle: %s\n", e.what());
    return 1;
  }
  return 0;
}
