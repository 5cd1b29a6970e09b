// X11 window properties and the X connection, through the handles SDL exposes.
#include "platform/drivers/sdl/x11.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace plat {

namespace {

bool X11Handles(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

// The Motif window manager hints, as window managers read them.
struct TMotifHints {
  unsigned long Flags, Functions, Decorations;
  long InputMode;
  unsigned long State;
};
constexpr unsigned long kHintsFunctions = 1, kHintsDecorations = 2;
constexpr unsigned long kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
constexpr unsigned long kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64;

// The colormap being freed, and the error handler that was there before: a
// version of SDL that frees it itself makes ours a second free, whose error
// must not reach SDL's handler (which ends the program).
Colormap gFreeing = None;
XErrorHandler gOuterHandler = nullptr;

int IgnoreColormapGone(Display* display, XErrorEvent* e) {
  if (e->error_code == BadColor && e->resourceid == gFreeing) return 0;
  return gOuterHandler ? gOuterHandler(display, e) : 0;
}

}  // namespace

void X11SetWindowClass(SDL_Window* window, const char* name, const char* className) {
  Display* display;
  Window xwindow;
  if (!X11Handles(window, display, xwindow)) return;
  XClassHint hint;
  hint.res_name = const_cast<char*>(name);
  hint.res_class = const_cast<char*>(className);
  XSetClassHint(display, xwindow, &hint);
  XFlush(display);
}

void X11SetWindowFunctions(SDL_Window* window, const TWindowFunctions& f) {
  Display* display;
  Window xwindow;
  if (!X11Handles(window, display, xwindow)) return;
  TMotifHints hints{kHintsFunctions | kHintsDecorations, kFuncMove, kDecorBorder | kDecorTitle, 0, 0};
  if (f.Close) {
    hints.Functions |= kFuncClose;
    hints.Decorations |= kDecorMenu;
  }
  if (f.Minimize) {
    hints.Functions |= kFuncMinimize;
    hints.Decorations |= kDecorMinimize;
  }
  if (f.Maximize) {
    hints.Functions |= kFuncMaximize;
    hints.Decorations |= kDecorMaximize;
  }
  Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(display, xwindow, atom, atom, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints),
                  sizeof(hints) / sizeof(long));
  XFlush(display);
}

bool X11QueryPointer(SDL_Window* window, int& x, int& y, Uint32& buttons) {
  Display* display;
  Window xwindow, root, child;
  int wx, wy;
  unsigned int mask;
  if (!X11Handles(window, display, xwindow)) return false;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy, &mask)) return false;
  buttons = ((mask & Button1Mask) ? SDL_BUTTON_LMASK : 0) | ((mask & Button2Mask) ? SDL_BUTTON_MMASK : 0) |
            ((mask & Button3Mask) ? SDL_BUTTON_RMASK : 0);
  return true;
}

void X11DestroyWindow(SDL_Window* window) {
  Display* display;
  Window xwindow;
  XWindowAttributes attributes;
  Colormap colormap = None;
  if (X11Handles(window, display, xwindow) && XGetWindowAttributes(display, xwindow, &attributes) &&
      attributes.colormap != DefaultColormapOfScreen(attributes.screen))
    colormap = attributes.colormap;
  SDL_DestroyWindow(window);
  if (colormap == None) return;
  XSync(display, False);  // errors of earlier requests go to the usual handler
  gFreeing = colormap;
  gOuterHandler = XSetErrorHandler(IgnoreColormapGone);
  XFreeColormap(display, colormap);
  XSync(display, False);
  XSetErrorHandler(gOuterHandler);
  gFreeing = None;
}

int X11ConnectionFd(SDL_Window* window) {
  Display* display;
  Window xwindow;
  return X11Handles(window, display, xwindow) ? ConnectionNumber(display) : -1;
}

std::string XServerResources() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return {};
  std::string text;
  if (const char* r = XResourceManagerString(display)) text = r;
  XCloseDisplay(display);
  return text;
}

}  // namespace plat
