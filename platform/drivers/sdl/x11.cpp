// X11 window properties and the X connection, through the handles SDL exposes.
#include "platform/drivers/sdl/x11.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include "platform/core/input.h"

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

TX11PointerHold::~TX11PointerHold() {
  if (FDisplay) XCloseDisplay(static_cast<Display*>(FDisplay));  // ends the hold too
}

bool TX11PointerHold::Take() {
  if (FHeld) return true;
  if (!FDisplay) FDisplay = XOpenDisplay(nullptr);
  auto* display = static_cast<Display*>(FDisplay);
  if (!display) return false;
  // Not the program's own windows first (no owner events): they are on SDL's
  // connection, which this one cannot hand events to, so the back end
  // routes every event itself while it holds.
  int rc = XGrabPointer(display, DefaultRootWindow(display), False,
                        ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                        None, CurrentTime);
  XFlush(display);
  FHeld = rc == GrabSuccess;
  return FHeld;
}

bool TX11PointerHold::LetGo(std::vector<TX11PointerEvent>& unread) {
  if (!FHeld) return false;
  auto* display = static_cast<Display*>(FDisplay);
  auto readAll = [&] {
    XSync(display, False);  // what the server sent until now is queued here
    TX11PointerEvent e;
    while (Next(e)) unread.push_back(e);
    return !unread.empty();
  };
  if (readAll()) return true;
  XUngrabPointer(display, CurrentTime);
  FHeld = false;
  // Sent between the last read and the let-go: rare, and held again for.
  if (readAll()) return Take();
  return false;
}

int TX11PointerHold::Fd() const { return FHeld ? ConnectionNumber(static_cast<Display*>(FDisplay)) : -1; }

bool TX11PointerHold::Next(TX11PointerEvent& e) {
  auto* display = static_cast<Display*>(FDisplay);
  if (!display) return false;
  while (XPending(display)) {
    XEvent ev;
    XNextEvent(display, &ev);
    unsigned int state = 0;
    e = TX11PointerEvent{};
    if (ev.type == MotionNotify) {
      e.Kind = TX11PointerEvent::Move;
      e.X = ev.xmotion.x_root;
      e.Y = ev.xmotion.y_root;
      state = ev.xmotion.state;
    } else if (ev.type == ButtonPress || ev.type == ButtonRelease) {
      unsigned int b = ev.xbutton.button;
      if (b >= 1 && b <= 3)
        e.Button = int(b);  // left, middle, right: the same numbers in X11 and SDL
      else if (b == 8 || b == 9)
        e.Button = int(b) - 8 + SDL_BUTTON_X1;
      else
        continue;  // the wheel
      e.Kind = ev.type == ButtonPress ? TX11PointerEvent::Press : TX11PointerEvent::Release;
      e.X = ev.xbutton.x_root;
      e.Y = ev.xbutton.y_root;
      state = ev.xbutton.state;
    } else {
      continue;
    }
    e.Shift = ((state & ShiftMask) ? uint32_t(ssShift) : 0) | ((state & ControlMask) ? uint32_t(ssCtrl) : 0) |
              ((state & Mod1Mask) ? uint32_t(ssAlt) : 0);
    return true;
  }
  return false;
}

bool X11FocusIsAmong(const std::vector<SDL_Window*>& windows) {
  Display* display;
  Window xwindow, focus;
  int revert;
  if (windows.empty() || !X11Handles(windows.front(), display, xwindow)) return true;
  XGetInputFocus(display, &focus, &revert);
  for (SDL_Window* w : windows)
    if (X11Handles(w, display, xwindow) && xwindow == focus) return true;
  return false;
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
