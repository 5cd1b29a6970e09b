// What the SDL back end asks of X11 directly, through the handles SDL exposes; nothing on other systems.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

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

// A press, release or move of the pointer while the back end holds it.
struct TX11PointerEvent {
  enum TKind { Move, Press, Release } Kind = Move;
  int X = 0, Y = 0;    // on the screen
  int Button = 0;      // as SDL numbers them; 0 for a move
  uint32_t Shift = 0;  // ssShift, ssCtrl, ssAlt
};

// Holds the pointer on a connection to the display of the back end's own, so
// that every press, release and move comes here, wherever it falls, and none
// reaches the desktop or another program. SDL lets go of its own hold each
// time the keyboard or the pointer moves between windows (and without a
// window manager the keyboard moves to every window shown), so a hold through
// SDL's connection does not last; this one does, until LetGo.
class TX11PointerHold {
 public:
  TX11PointerHold() = default;
  TX11PointerHold(const TX11PointerHold&) = delete;
  TX11PointerHold& operator=(const TX11PointerHold&) = delete;
  ~TX11PointerHold();

  // False when the display is not X11's or another program holds the pointer.
  bool Take();
  // Lets go, unless events taken under the hold wait unread (the server sends
  // them until it hears of the let-go): those are given in `unread`, and the
  // pointer is held on, or again, for the releases of their presses. Answers
  // whether it is held.
  bool LetGo(std::vector<TX11PointerEvent>& unread);
  bool Held() const { return FHeld; }
  // The connection to wait on while held; -1 otherwise.
  int Fd() const;
  // The next event already sent, without waiting; wheel turns are left out.
  bool Next(TX11PointerEvent& e);

 private:
  void* FDisplay = nullptr;  // the connection (Xlib's Display), opened when first needed
  bool FHeld = false;
};

// Whether the display's keyboard focus is on one of these windows now (asked
// of the X server once, which knows before SDL has read the events saying
// so); true when not on X11.
bool X11FocusIsAmong(const std::vector<SDL_Window*>& windows);

// The file descriptor of the window's X connection, to wait on; -1 when not on X11.
int X11ConnectionFd(SDL_Window* window);

// The resources the desktop loaded into the X server (xrdb's text: "Xft.dpi:\t192"
// and so on), read on a connection of its own before any window exists; empty
// when there are none or the display cannot be reached.
std::string XServerResources();

}  // namespace plat
