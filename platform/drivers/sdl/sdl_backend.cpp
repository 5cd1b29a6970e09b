// SDL2 display back end: windows, input translation, presenting, cursors, clipboard.
#include "platform/drivers/sdl/sdl_backend.h"

#include <SDL.h>
#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/errors.h"
#include "platform/drivers/sdl/helpers.h"
#include "platform/core/scale.h"
#include "platform/core/system.h"
#include "platform/core/utf8.h"
#include "platform/drivers/sdl/x11.h"

namespace plat {

namespace {

// The platform's pixels (0x00RRGGBB in 32 bits) are the surface's own.
bool SamePixels(const SDL_Surface* s) {
  return s->format->format == SDL_PIXELFORMAT_RGB888 || s->format->format == SDL_PIXELFORMAT_ARGB8888;
}

void CopyPixels(const TSurface& pixels, const TRect& r, SDL_Surface* s) {
  auto* dst = static_cast<uint8_t*>(s->pixels) + size_t(r.Top) * size_t(s->pitch);
  if (SamePixels(s)) {
    for (int32_t y = r.Top; y < r.Bottom; ++y, dst += s->pitch)
      std::memcpy(reinterpret_cast<Uint32*>(dst) + r.Left, pixels.Row(y) + r.Left, size_t(r.Width()) * 4);
  } else {
    SDL_ConvertPixels(r.Width(), r.Height(), SDL_PIXELFORMAT_RGB888, pixels.Row(r.Top) + r.Left, pixels.Stride() * 4,
                      s->format->format, dst + size_t(r.Left) * s->format->BytesPerPixel, s->pitch);
  }
}

uint16_t VirtualKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return uint16_t('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return uint16_t('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return uint16_t(VK_F1 + (k - SDLK_F1));
  switch (k) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_APPLICATION: return VK_APPS;  // the Menu key
    default: return 0;
  }
}

std::string Capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  return s;
}

uint32_t ShiftOf(uint16_t mod) {
  uint32_t s = 0;
  if (mod & KMOD_SHIFT) s |= ssShift;
  if (mod & KMOD_CTRL) s |= ssCtrl;
  if (mod & KMOD_ALT) s |= ssAlt;
  return s;
}

class TSDLBackend : public TBackend {
 public:
  TSDLBackend() {
    // A software frame buffer, not the GL path (far lighter and faster to start).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // While a button is down the window holds the pointer, so its release
    // comes back even from outside; without that hold, X11 loses the release
    // once the pointer has left and come back, and the next press is dropped.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    OpenDisplay();
    SDL_AddEventWatch(WatchResizes, this);
    FScale = ChooseDisplayScale(SDL_GetCurrentVideoDriver());
  }

  ~TSDLBackend() override {
    SDL_DelEventWatch(WatchResizes, this);
    for (auto& [id, c] : FSystemCursors) SDL_FreeCursor(c);
    for (auto& [id, win] : FWindows) SDL_DestroyWindow(win);
    SDL_Quit();
  }

  uint64_t NowMs() override { return SDL_GetTicks64(); }
  int32_t DisplayScale() override { return FScale; }

  bool PollEvent(TInputEvent& e) override {
    if (TakeQueued(e)) return true;
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (Translate(ev, e)) return true;
    return false;
  }

  bool WaitEvent(TInputEvent& e, int64_t timeoutMs) override {
    uint64_t start = NowMs();
    for (;;) {
      if (TakeQueued(e)) return true;
      int wait = -1;
      if (timeoutMs >= 0) {
        uint64_t spent = NowMs() - start;
        if (spent >= uint64_t(timeoutMs)) return false;
        wait = int(uint64_t(timeoutMs) - spent);
      }
      if (FDisplayFd < 0) {
        SDL_Event ev;
        if (!SDL_WaitEventTimeout(&ev, wait)) return false;
        if (Translate(ev, e)) return true;
        continue;
      }
      // On X11 the wait is on the display's connection. SDL's own wait would
      // wake itself through the newest window, which may be a menu or a hint
      // just destroyed: the X server then answers with an error that ends the
      // program.
      SDL_PumpEvents();
      SDL_Event ev;
      bool any = false;
      while (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        any = true;
        if (Translate(ev, e)) return true;
      }
      if (any) continue;
      pollfd p[2] = {{FDisplayFd, POLLIN, 0}, {FHold.Fd(), POLLIN, 0}};
      if (poll(p, FHold.Held() ? 2 : 1, wait) == 0) return false;
    }
  }

  TWindowId CreateWindow(const TWindowParams& p) override {
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!p.Decorated) flags |= SDL_WINDOW_BORDERLESS;
    if (p.Kind == TWindowKind::Popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    if (p.Kind == TWindowKind::Tooltip) flags |= SDL_WINDOW_TOOLTIP | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
    int x = p.Centered ? int(SDL_WINDOWPOS_CENTERED) : p.X;
    int y = p.Centered ? int(SDL_WINDOWPOS_CENTERED) : p.Y;
    SDL_Window* win = SDL_CreateWindow(p.Title.c_str(), x, y, p.Width, p.Height, flags);
    if (!win) throw EPlatformError("Ne peut créer la fenêtre \"" + p.Title + "\"");
    // The desktop's entry names the program's class; SDL would give the
    // executable's name to both halves of it.
    X11SetWindowClass(win, FClassName.c_str(), FClassTitle.c_str());
    if (p.Decorated && p.Kind == TWindowKind::Normal)
      X11SetWindowFunctions(win, {true, p.MinimizeBox, p.MaximizeBox});
    if (FDisplayFd < 0) FDisplayFd = X11ConnectionFd(win);
    TWindowId id = SDL_GetWindowID(win);
    FWindows[id] = win;
    return id;
  }

  void DestroyWindow(TWindowId id) override {
    if (SDL_Window* w = Find(id)) {
      GiveBackFocus(w);
      // What the display sent the window before it went (the release of a
      // press that it held the pointer for) is taken while SDL still knows the
      // window: SDL drops events of a window it no longer has, and would then
      // keep that button down and drop its next press.
      SDL_HideWindow(w);
      SDL_PumpEvents();
      X11DestroyWindow(w);
    }
    FWindows.erase(id);
  }

  void ShowWindow(TWindowId id, bool visible) override {
    SDL_Window* w = Find(id);
    if (!w) return;
    if (visible) {
      SDL_Window* focus = SDL_GetKeyboardFocus();
      if (IsPopup(w) && focus && !IsPopup(focus)) FFocusBeforePopup = SDL_GetWindowID(focus);
      SDL_ShowWindow(w);
      SDL_RaiseWindow(w);
    } else {
      GiveBackFocus(w);
      SDL_HideWindow(w);
    }
  }

  void SetWindowTitle(TWindowId id, std::string_view title) override {
    if (SDL_Window* w = Find(id)) SDL_SetWindowTitle(w, std::string(title).c_str());
  }

  void SetWindowIcon(TWindowId id, const TSurface& icon, TPixel key) override {
    SDL_Window* w = Find(id);
    if (!w || icon.Width == 0) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon.Width, icon.Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < icon.Height; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
      for (int x = 0; x < icon.Width; ++x) {
        TPixel p = icon.At(x, y);
        row[x] = p == key ? 0 : (0xFF000000u | p);
      }
    }
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
  }

  TPoint WindowPosition(TWindowId id) override {
    TPoint p;
    if (SDL_Window* w = Find(id)) SDL_GetWindowPosition(w, &p.X, &p.Y);
    return p;
  }

  // SDL's frame buffer for the window (shared memory with the X server) is
  // where the form draws, when its pixels have the platform's layout.
  bool LendPixels(TWindowId id, TSurface& pixels) override {
    SDL_Window* w = Find(id);
    FResized.erase(id);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s || !SamePixels(s) || SDL_MUSTLOCK(s) || s->pitch % 4 != 0) return false;
    pixels.Borrow(static_cast<TPixel*>(s->pixels), s->w, s->h, s->pitch / 4);
    // The form fills it at once: 4 MB at 2 x.
    PopulateMemory(s->pixels, size_t(s->pitch) * size_t(s->h));
    return true;
  }

  bool Present(TWindowId id, const TSurface& pixels, const TRegion& rects) override {
    SDL_Window* w = Find(id);
    if (!w) return true;
    // After the window's size changed, SDL frees the frame buffer the form
    // draws in when next asked for it, and makes a new one.
    if (pixels.Borrowed() && FResized.count(id)) return false;
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s) return true;
    std::vector<SDL_Rect> sent;
    sent.reserve(rects.Rects().size());
    SDL_LockSurface(s);
    for (const TRect& r0 : rects.Rects()) {
      TRect r = r0.Intersect({0, 0, std::min(pixels.Width, s->w), std::min(pixels.Height, s->h)});
      if (r.IsEmpty()) continue;
      if (!pixels.Borrowed()) CopyPixels(pixels, r, s);
      sent.push_back({r.Left, r.Top, r.Width(), r.Height()});
    }
    SDL_UnlockSurface(s);
    if (!sent.empty()) SDL_UpdateWindowSurfaceRects(w, sent.data(), int(sent.size()));
    return true;
  }

  TCursorHandle SystemCursor(TStandardCursor kind) override {
    // SDL has no empty system cursor: none shows the arrow.
    static constexpr SDL_SystemCursor kIds[kStandardCursorCount] = {
        SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_WAIT, SDL_SYSTEM_CURSOR_ARROW};
    const SDL_SystemCursor id = kIds[size_t(kind)];
    auto it = FSystemCursors.find(id);
    if (it != FSystemCursors.end()) return reinterpret_cast<TCursorHandle>(it->second);
    SDL_Cursor* c = SDL_CreateSystemCursor(id);
    FSystemCursors[id] = c;
    return reinterpret_cast<TCursorHandle>(c);
  }

  // SDL's data plane is black, its mask the picture's shape.
  TCursorHandle CreateCursor(const TCursorImage& img) override {
    const TCursorPlanes p = CursorPlanes(img, (img.Width + 7) / 8 * 8, img.Height, 1);
    SDL_Cursor* c = SDL_CreateCursor(p.Black.data(), p.Shape.data(), p.Width, p.Height, img.HotX, img.HotY);
    return reinterpret_cast<TCursorHandle>(c);
  }

  void DestroyCursor(TCursorHandle cursor) override {
    auto* c = reinterpret_cast<SDL_Cursor*>(cursor);
    for (auto& [id, sc] : FSystemCursors)
      if (sc == c) return;  // built-in cursors live as long as the back end
    if (c) SDL_FreeCursor(c);
  }

  void SetCursor(TCursorHandle cursor) override {
    if (cursor) SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
  }

  bool SetClipboardText(std::string_view text) override { return SDL_SetClipboardText(std::string(text).c_str()) == 0; }

  void ShowMessageBox(std::string_view title, std::string_view text) override {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(title).c_str(), std::string(text).c_str(), nullptr);
  }

  bool OpenDocument(std::string_view target) override { return SpawnDetached({"xdg-open", std::string(target)}); }

  TPoint GlobalMouse() override {
    TPoint p;
    PointerNow(p);
    return p;
  }

  TPoint ScreenSize() override {
    SDL_Rect r{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &r);
    return {r.w, r.h};
  }

 private:
  // The display named by the environment, and no other: SDL would otherwise
  // try each driver in turn, printing what failed, and end on an invisible one.
  void OpenDisplay() {
    std::string x = Env("DISPLAY"), wayland = Env("WAYLAND_DISPLAY");
    if (x.empty() && wayland.empty()) throw EPlatformError("Aucun affichage : ni DISPLAY ni WAYLAND_DISPLAY n'est défini");
    if (Env("SDL_VIDEODRIVER").empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, x.empty() ? "wayland" : "x11");
    // The game takes no text, only keys: opening the X input method would
    // otherwise parse the locale's whole compose table (a good part of the
    // start-up). The table is read only here, so the environment is given back
    // unchanged at once, for the programs the game starts. A compose file the
    // user chose is kept.
    bool composeSet = !std::getenv("XCOMPOSEFILE");
    if (composeSet) setenv("XCOMPOSEFILE", "/dev/null", 1);
    int rc = SDL_Init(SDL_INIT_VIDEO);
    if (composeSet) unsetenv("XCOMPOSEFILE");
    if (rc != 0) {
      std::string name = x.empty() ? "Wayland \"" + wayland + "\"" : "\"" + x + "\"";
      // SDL's reason, for whoever has to find out why (it is the system's, in English).
      std::string why = SDL_GetError();
      throw EPlatformError("Ne peut ouvrir l'affichage " + name + (why.empty() ? "" : " (" + why + ")"));
    }
    // A driver forced through SDL_VIDEODRIVER may show nothing and spin: refuse it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      SDL_Quit();
      throw EPlatformError(std::string("Aucun affichage : le pilote vidéo \"") + driver + "\" ne montre rien");
    }
  }

  // Chosen once: the player's MIRANDELLE_SCALE, else the desktop's settings.
  static int32_t ChooseDisplayScale(const char* driver) {
    if (auto player = PlayerScale()) return *player;
    std::string resources;
    if (driver && std::strcmp(driver, "x11") == 0) resources = XServerResources();
    return ChooseScale(nullptr, resources, std::getenv("GDK_SCALE")).Scale;
  }

  static std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
  }

  static bool IsPopup(SDL_Window* w) { return SDL_GetWindowFlags(w) & (SDL_WINDOW_POPUP_MENU | SDL_WINDOW_TOOLTIP); }

 public:
  // The platform asks for every press on the screen (a menu is up): the
  // pointer's events then come from the hold, and the back end hands them to
  // its windows itself, with Window 0 for those outside them all. The
  // platform keeps the hold until every button pressed meanwhile is up, so
  // that no release is lost to the desktop (SDL would keep that button down
  // and drop its next press). What the hold took before it was let go comes
  // first, as held, and keeps the hold for the releases of its presses.
  bool HoldPointer(bool hold) override {
    if (!hold) {
      if (FHold.Held() && !FQueued.empty()) return true;  // not all given yet
      std::vector<TX11PointerEvent> unread;
      bool still = FHold.LetGo(unread);
      for (const TX11PointerEvent& pe : unread) RouteHeld(pe);
      return still;
    }
    if (FHold.Held() || !FHold.Take()) return true;
    TPoint p = GlobalMouse();
    FHeldOver = WindowAt(p.X, p.Y);
    return true;
  }

 private:

  bool FocusIsOurs() {
    std::vector<SDL_Window*> windows;
    for (auto& [id, w] : FWindows) windows.push_back(w);
    return X11FocusIsAmong(windows);
  }

  // The program's shown window at a point of the screen, menus and hints first.
  TWindowId WindowAt(int x, int y) {
    for (bool popups : {true, false})
      for (auto& [id, w] : FWindows) {
        Uint32 flags = SDL_GetWindowFlags(w);
        if ((flags & SDL_WINDOW_HIDDEN) || IsPopup(w) != popups) continue;
        int wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetWindowPosition(w, &wx, &wy);
        SDL_GetWindowSize(w, &ww, &wh);
        if (x >= wx && y >= wy && x < wx + ww && y < wy + wh) return id;
      }
    return 0;
  }

  // What was queued, else what the held pointer did.
  bool TakeQueued(TInputEvent& e) {
    if (FQueued.empty()) {
      TX11PointerEvent pe;
      while (FQueued.empty() && FHold.Held() && FHold.Next(pe)) RouteHeld(pe);
      if (FQueued.empty()) return false;
    }
    e = FQueued.front();
    FQueued.erase(FQueued.begin());
    return true;
  }

  // What the pointer did while held, as SDL would have told it to the
  // window under it (Window 0: outside them all, on the desktop or another
  // program). Which window the press holds the pointer for, and what a press
  // outside does, is the platform's to decide.
  void RouteHeld(const TX11PointerEvent& pe) {
    TWindowId over = WindowAt(pe.X, pe.Y);
    if (over != FHeldOver) {
      if (FHeldOver) {
        TInputEvent leave;
        leave.Kind = TInputEvent::WindowLeave;
        leave.Window = FHeldOver;
        FQueued.push_back(leave);
      }
      FHeldOver = over;
    }
    if (pe.Kind != TX11PointerEvent::Move && pe.Button != SDL_BUTTON_LEFT && pe.Button != SDL_BUTTON_RIGHT &&
        pe.Button != SDL_BUTTON_MIDDLE)
      return;
    TInputEvent e;
    e.Kind = pe.Kind == TX11PointerEvent::Move    ? TInputEvent::MouseMove
             : pe.Kind == TX11PointerEvent::Press ? TInputEvent::MouseDown
                                                  : TInputEvent::MouseUp;
    e.Button = pe.Button == SDL_BUTTON_LEFT ? 0 : pe.Button == SDL_BUTTON_RIGHT ? 1 : 2;
    e.Shift = pe.Shift;
    ScreenPoint(e, over, pe.X, pe.Y);
    FQueued.push_back(e);
  }

  // Without a window manager SDL gives the keyboard to every window it shows,
  // menus and hints included, and the pointer's hold follows the keyboard.
  // When such a window goes, the keyboard goes back to the window that had it,
  // rather than to nothing (SDL may not have heard yet that it moved at all).
  void GiveBackFocus(SDL_Window* w) {
    SDL_Window* back = Find(FFocusBeforePopup);
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!IsPopup(w) || !back || back == w || (focus != w && focus != back)) return;
    if (!(SDL_GetWindowFlags(back) & SDL_WINDOW_HIDDEN)) SDL_SetWindowInputFocus(back);
  }

  // SDL drops the pointer's hold when the keyboard moves to another window
  // (one shown meanwhile, or the one a menu gives back): with a button still
  // down, the new window takes the hold until every button is up.
  void HoldPointerIfButtonDown() {
    TPoint p;
    if (SDL_GetMouseState(nullptr, nullptr) & PointerNow(p)) SDL_CaptureMouse(SDL_TRUE);
  }
  static void ReleasePointerIfButtonsUp() {
    if (!SDL_GetMouseState(nullptr, nullptr)) SDL_CaptureMouse(SDL_FALSE);
  }

  // The pointer as the display has it now, and its buttons. (SDL keeps its own
  // answer from one raw input event to the next, and not every move brings one.)
  Uint32 PointerNow(TPoint& p) {
    Uint32 buttons = 0;
    for (auto& [id, w] : FWindows)
      if (X11QueryPointer(w, p.X, p.Y, buttons)) return buttons;
    return SDL_GetGlobalMouseState(&p.X, &p.Y);
  }

  SDL_Window* Find(TWindowId id) {
    auto it = FWindows.find(id);
    return it == FWindows.end() ? nullptr : it->second;
  }

  // A point of a window as SDL gives it, and where that is on the screen.
  void MouseAt(TInputEvent& e, Uint32 windowId, int x, int y) {
    e.Window = windowId;
    e.X = x;
    e.Y = y;
    if (SDL_Window* w = Find(windowId)) {
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(w, &wx, &wy);
      e.ScreenX = wx + x;
      e.ScreenY = wy + y;
    } else {
      TPoint p = GlobalMouse();
      e.ScreenX = p.X;
      e.ScreenY = p.Y;
    }
  }

  // A point of the screen, and where that is in a window of the program.
  void ScreenPoint(TInputEvent& e, TWindowId windowId, int x, int y) {
    e.Window = windowId;
    e.ScreenX = x;
    e.ScreenY = y;
    if (SDL_Window* w = Find(windowId)) {
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(w, &wx, &wy);
      e.X = x - wx;
      e.Y = y - wy;
    }
  }

  bool Translate(const SDL_Event& ev, TInputEvent& e) {
    e = TInputEvent{};
    switch (ev.type) {
      case SDL_MOUSEMOTION:
        e.Kind = TInputEvent::MouseMove;
        MouseAt(e, ev.motion.windowID, ev.motion.x, ev.motion.y);
        e.Shift = ShiftOf(SDL_GetModState());
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (ev.button.which == SDL_TOUCH_MOUSEID) return false;
        uint8_t b = ev.button.button;
        if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT && b != SDL_BUTTON_MIDDLE) return false;
        e.Kind = ev.type == SDL_MOUSEBUTTONDOWN ? TInputEvent::MouseDown : TInputEvent::MouseUp;
        e.Button = b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2;
        if (e.Kind == TInputEvent::MouseUp) ReleasePointerIfButtonsUp();
        e.Shift = ShiftOf(SDL_GetModState());
        if (e.Kind == TInputEvent::MouseUp) {
          // A release outside the window comes clamped: take the real point.
          TPoint p = GlobalMouse();
          ScreenPoint(e, ev.button.windowID, p.X, p.Y);
        } else {
          MouseAt(e, ev.button.windowID, ev.button.x, ev.button.y);
        }
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        e.Kind = ev.type == SDL_KEYDOWN ? TInputEvent::KeyDown : TInputEvent::KeyUp;
        e.Window = ev.key.windowID;
        e.Key = VirtualKey(ev.key.keysym.sym);
        e.Repeat = ev.key.repeat != 0;
        e.Shift = ShiftOf(ev.key.keysym.mod);
        if (e.Key == 0) return false;
        // Alt+letter: the character comes from the key itself; the text
        // event that the OS also sends for it is dropped below.
        if (ev.type == SDL_KEYDOWN && (e.Shift & ssAlt) && ((e.Key >= 'A' && e.Key <= 'Z') || (e.Key >= '0' && e.Key <= '9'))) {
          FPendingSysChar = char(e.Key >= 'A' && e.Key <= 'Z' ? e.Key - 'A' + 'a' : e.Key);
        }
        return true;
      }
      case SDL_TEXTINPUT: {
        if (SDL_GetModState() & KMOD_ALT) return false;
        // One event per character; the text is UTF-8, the controls take Latin-1.
        size_t i = 0;
        uint32_t cp = ev.text.text[0] ? NextChar(ev.text.text, i) : 0;
        if (cp == 0 || cp > 0xFF) return false;
        e.Kind = TInputEvent::Char;
        e.Window = ev.text.windowID;
        e.Code = char(cp);
        return true;
      }
      case SDL_WINDOWEVENT:
        e.Window = ev.window.windowID;
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_EXPOSED: e.Kind = TInputEvent::WindowExposed; return true;
          case SDL_WINDOWEVENT_CLOSE: e.Kind = TInputEvent::WindowClose; return true;
          case SDL_WINDOWEVENT_ENTER: e.Kind = TInputEvent::WindowEnter; return true;
          case SDL_WINDOWEVENT_LEAVE: e.Kind = TInputEvent::WindowLeave; return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            HoldPointerIfButtonDown();
            e.Kind = TInputEvent::WindowFocus;
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            e.Kind = TInputEvent::WindowBlur;
            // Another program took the keyboard: the menu closes, and the pointer goes with it.
            if (FHold.Held() && !FocusIsOurs()) FQueued.push_back({.Kind = TInputEvent::CancelPopups});
            return true;
          default: return false;
        }
      case SDL_QUIT:
        e.Kind = TInputEvent::Quit;
        return true;
      default:
        return false;
    }
  }

 public:
  // The Alt+letter character is handed out right after its key-down.
  bool TakeSysChar(TInputEvent& e) {
    if (!FPendingSysChar) return false;
    e = TInputEvent{};
    e.Kind = TInputEvent::SysChar;
    e.Code = FPendingSysChar;
    e.Shift = ssAlt;
    FPendingSysChar = 0;
    return true;
  }

 private:
  // Heard as SDL reads the event, before SDL can be asked for the window's
  // surface again: no frame buffer is used after SDL has dropped it.
  static int SDLCALL WatchResizes(void* self, SDL_Event* ev) {
    if (ev->type == SDL_WINDOWEVENT && ev->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
      static_cast<TSDLBackend*>(self)->FResized.insert(ev->window.windowID);
    return 0;
  }

  std::map<TWindowId, SDL_Window*> FWindows;
  std::set<TWindowId> FResized;  // windows whose frame buffer SDL has dropped
  std::map<int, SDL_Cursor*> FSystemCursors;
  char FPendingSysChar = 0;
  int32_t FScale = 1;
  int FDisplayFd = -1;  // the X connection, once a window shows it is X11
  TWindowId FFocusBeforePopup = 0;
  TX11PointerHold FHold;  // the pointer, while the platform asks for every press
  TWindowId FHeldOver = 0;  // the window under the held pointer
  std::vector<TInputEvent> FQueued;  // handed out before the next display event
  // The windows' class: the program's name, and the same capitalised (X11's custom).
  std::string FClassName = program_invocation_short_name, FClassTitle = Capitalised(FClassName);
};

// Hands out a pending Alt+letter character before the next OS event.
class TSDLBackendWithChars : public TSDLBackend {
 public:
  bool PollEvent(TInputEvent& e) override { return TakeSysChar(e) || TSDLBackend::PollEvent(e); }
  bool WaitEvent(TInputEvent& e, int64_t timeoutMs) override {
    return TakeSysChar(e) || TSDLBackend::WaitEvent(e, timeoutMs);
  }
};

}  // namespace

std::unique_ptr<TBackend> CreateSDLBackend() { return std::make_unique<TSDLBackendWithChars>(); }

}  // namespace plat
