// The display back end on Win32: a window per form, drawn from the form's pixels.
#pragma once

#include <memory>
#include <string_view>

#include "platform/drivers/backend.h"

namespace plat {

// Makes the Win32 back end; throws EPlatformError with a plain message when
// its window class cannot be registered.
std::unique_ptr<TBackend> CreateWin32Backend();

// Shows a failure that happens before there is a back end to show it (a GUI
// program has no terminal): a message box, and standard error where the
// program has one (under Wine, the terminal that started it).
void ShowStartupError(std::string_view title, std::string_view text);

}  // namespace plat
