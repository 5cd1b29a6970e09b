// The browser back end: each form a canvas in the page, DOM events its input, setTimeout its clock.
#pragma once

#include <string_view>

namespace plat {

// Makes the back end and starts the program on it; returns at once. The
// page's events and timers run the program until it ends.
void StartWebProgram();

// Says in the page that the program could not start.
void ShowStartFailure(std::string_view what);

}  // namespace plat
