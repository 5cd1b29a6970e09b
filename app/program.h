// The program's start-up, shared by each system's entry point and by the tests.
#pragma once

#include "platform/backend.h"
#include "platform/forms.h"

namespace app {

// Makes every class that the stored layouts name known to the layout reader.
// One start-up step, before the first window is made.
void RegisterClasses();

// The program's windows on a new application: the icon, the main window and
// the hidden end-of-game window (Form1 and Form2).
void CreateForms(plat::TApplication& application);

// The program on a display back end: its windows, then the message loop
// until the application ends.
void Run(plat::TBackend& backend);

}  // namespace app
