// The program's start-up, shared by each system's entry point and by the tests.
#pragma once

#include "platform/drivers/backend.h"
#include "platform/ui/forms.h"

namespace app {

// Makes every class that the stored layouts name known to the layout reader.
// One start-up step, before the first window is made.
void RegisterClasses();

// The program's windows on a new application: the icon and the main window
// (Form1); the end-of-game window (Form2) is built when a game first ends.
void CreateForms(plat::TApplication& application);

// The program on a display back end: its windows, then the message loop
// until the application ends.
void Run(plat::TBackend& backend);

}  // namespace app
