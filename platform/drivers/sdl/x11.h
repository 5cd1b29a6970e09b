// What the SDL back end asks of X11 directly, through the handles SDL exposes; nothing on other systems.
#pragma once

#include <SDL.h>

#include <string>

namespace plat {

// What the desktop offers on a decorated window beside moving it.
struct TWindowFunctions {
  bool Close = true;
  bool Minimize = true;
  bool Maximize = true;
};

// Names the window's class for the desktop (X11's WM_CLASS: instance name and class name).
void X11SetWindowClass(SDL_Window* window, const char* name, const char* className);

// Tells the window manager which functions and decorations a decorated window has
// (_MOTIF_WM_HINTS); SDL writes that property only when a window is made or its
// border changes, so this is set once, right after making the window.
void X11SetWindowFunctions(SDL_Window* window, const TWindowFunctions& functions);

// The pointer's screen position and buttons (SDL's masks) as the X server has
// them now; false when not on X11.
bool X11QueryPointer(SDL_Window* window, int& x, int& y, Uint32& buttons);

// Destroys the window through SDL, then frees the colormap SDL made for it and
// leaves in the X server (and a record of it in Xlib) until the program ends: a
// menu or a hint is a new window each time it shows. Elsewhere: SDL_DestroyWindow.
void X11DestroyWindow(SDL_Window* window);

// The file descriptor of the window's X connection, to wait on; -1 when not on X11.
int X11ConnectionFd(SDL_Window* window);

// The resources the desktop loaded into the X server (xrdb's text: "Xft.dpi:\t192"
// and so on), read on a connection of its own before any window exists; empty
// when there are none or the display cannot be reached.
std::string XServerResources();

}  // namespace plat
