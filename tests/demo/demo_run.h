// Starts a demo program: the SDL back end, an application and its one window.
#pragma once

#include <cstdio>
#include <exception>

#include "platform/ui/menus.h"
#include "platform/ui/forms.h"
#include "platform/drivers/sdl/sdl_backend.h"

template <class TDemoForm>
int RunDemo(const char* name) {
  try {
    auto backend = plat::CreateSDLBackend();
    plat::TApplication application(*backend);
    plat::InstallPopupServices(application);
    application.SetTitle(name);
    TDemoForm* form = nullptr;
    application.CreateForm(form);
    application.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
  return 0;
}
