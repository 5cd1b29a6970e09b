// The program's own windows on the headless back end, for the tests of the whole game.
#pragma once

#include "app/end_window.h"
#include "app/main_window.h"
#include "app/program.h"
#include "platform/ui/forms.h"

namespace testutil {

// The windows as the program's start-up makes them, the main one shown and
// painted (the end window comes when a game first ends).
inline void StartGame(plat::TApplication& app) {
  app::RegisterClasses();
  app::CreateForms(app);
  app::Form1->Show();
  app.ProcessMessages();
}

}  // namespace testutil
