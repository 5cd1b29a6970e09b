// The browser back end: each form a canvas placed in the page, DOM events its
// input, one setTimeout its clock. The page's loop calls the program: each
// event is queued and the program turned at once, inside the DOM handler, so
// that what only a user's gesture may do (the clipboard, a new tab) works.
#include "platform/drivers/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/drivers/backend.h"

// The page's side, in library.js.
extern "C" {
void web_window_create(uint32_t id, int kind, int width, int height, int scale);
void web_window_place(uint32_t id, int x, int y);
void web_window_resize(uint32_t id, int width, int height, int scale);
void web_window_show(uint32_t id, int visible);
void web_window_destroy(uint32_t id);
void web_stage(int width, int height, int scale);
void web_set_title(const char* text);
void web_present(uint32_t id, const void* rgba, int x, int y, int width, int height);
void web_set_cursor(int kind);
void web_cursor_create(int handle, const uint8_t* pixels, int width, int height, int hotX, int hotY, int scale);
void web_cursor_destroy(int handle);
int web_clipboard(const char* text, const char* refused);
void web_message(const char* title, const char* text);
int web_open(const char* url);
void web_set_timeout(double ms);
void web_listen(int on);
void web_ended();
int web_device_scale();
int web_reduced_motion();
void web_access_node(uint32_t window, uint32_t id, uint32_t parent, int role, const char* name, uint32_t states,
                     int left, int top, int width, int height, int row, int column);
void web_access_remove(uint32_t window, uint32_t id);
void web_access_focus(uint32_t window, uint32_t node, int keyboard);
void web_access_keyboard(uint32_t window);
void web_announce(const char* text);
}

namespace plat {

namespace {

// The cursors the page can show, by CSS name (library.js keeps the same order).
enum TWebCursor : TCursorHandle { wcDefault = 1, wcPointer, wcText, wcCrosshair, wcWait, wcNone };
// The pictures the program makes take the handles from here on.
constexpr TCursorHandle kFirstPicture = 16;

class TWebBackend : public TBackend {
 public:
  uint64_t NowMs() override { return uint64_t(emscripten_get_now()); }
  int32_t DisplayScale() override { return std::clamp(web_device_scale(), 1, 3); }
  bool ReducedMotion() override { return web_reduced_motion() != 0; }

  bool PollEvent(TInputEvent& e) override {
    if (FQueue.empty()) return false;
    e = FQueue.front();
    FQueue.pop_front();
    return true;
  }
  // Never called by the turned program: the page cannot be blocked.
  bool WaitEvent(TInputEvent& e, int64_t) override { return PollEvent(e); }

  TWindowId CreateWindow(const TWindowParams& p) override {
    TWindowId id = ++FLastId;
    TWindow w;
    w.Kind = p.Kind;
    w.Width = p.Width;
    w.Height = p.Height;
    w.Scale = std::max(1, p.Scale);
    // The first top-level window sets the size of the page's stage; centred
    // windows after it (the end window) take its place in the middle.
    if (p.Kind == TWindowKind::Normal && FStage.X == 0) {
      FStage = {p.Width, p.Height};
      FStageScale = w.Scale;
      web_stage(p.Width, p.Height, w.Scale);
    }
    if (p.Centered) {
      w.Position = {std::max(0, (FStage.X - p.Width) / 2), std::max(0, (FStage.Y - p.Height) / 2)};
    } else {
      w.Position = {p.X, p.Y};
    }
    if (p.Kind == TWindowKind::Normal && !FMainWindow) {
      FMainWindow = id;
      if (!p.Title.empty()) web_set_title(p.Title.c_str());
    }
    FWindows[id] = w;
    web_window_create(id, int(p.Kind), p.Width, p.Height, w.Scale);
    web_window_place(id, w.Position.X, w.Position.Y);
    return id;
  }

  void DestroyWindow(TWindowId id) override {
    if (!FWindows.count(id)) return;
    ShowWindow(id, false);
    FWindows.erase(id);
    if (FMainWindow == id) FMainWindow = 0;
    if (FPointerWindow == id) FPointerWindow = 0;
    std::erase(FPopups, id);
    web_window_destroy(id);
  }

  // A window shown takes the keyboard, as a desktop gives it; when the one
  // that has it hides, it goes back to the newest top-level window on show.
  void ShowWindow(TWindowId id, bool visible) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end() || it->second.Visible == visible) return;
    it->second.Visible = visible;
    web_window_show(id, visible);
    if (it->second.Kind == TWindowKind::Popup) {
      if (visible) {
        FPopups.push_back(id);
      } else {
        std::erase(FPopups, id);
        // The reader's focus goes back where the keys go.
        web_access_keyboard(FPopups.empty() ? FFocus : FPopups.back());
      }
    }
    if (it->second.Kind != TWindowKind::Normal) return;
    if (visible) {
      std::erase(FStack, id);
      FStack.push_back(id);
      Focus(id);
    } else {
      std::erase(FStack, id);
      if (FFocus == id) Focus(FStack.empty() ? 0 : FStack.back());
    }
  }

  void SetWindowTitle(TWindowId id, std::string_view title) override {
    if (id == FMainWindow && !title.empty()) web_set_title(std::string(title).c_str());
  }
  // The page's icon is its own file, not the program's.
  void SetWindowIcon(TWindowId, const TSurface&, TPixel) override {}

  TPoint WindowPosition(TWindowId id) override {
    auto it = FWindows.find(id);
    return it == FWindows.end() ? TPoint{} : it->second.Position;
  }

  // The canvas takes bytes in the order R, G, B, A: each changed rectangle
  // is converted and put, nothing else.
  bool Present(TWindowId id, const TSurface& pixels, const TRegion& rects) override {
    if (!FWindows.count(id)) return true;
    for (const TRect& r0 : rects.Rects()) {
      TRect r = r0.Intersect({0, 0, pixels.Width, pixels.Height});
      if (r.IsEmpty()) continue;
      const int32_t width = r.Width();
      const size_t n = size_t(width) * size_t(r.Height());
      // Every pixel is written below: the scratch grows without being cleared first.
      if (n > FScratchSize) {
        FScratch.reset(new uint32_t[n]);
        FScratchSize = n;
      }
      uint32_t* out = FScratch.get();
      for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const TPixel* in = pixels.Row(y) + r.Left;
        for (int32_t x = 0; x < width; ++x) {
          TPixel p = in[x];
          *out++ = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        }
      }
      web_present(id, FScratch.get(), r.Left, r.Top, width, r.Height());
    }
    return true;
  }

  TCursorHandle SystemCursor(TStandardCursor kind) override {
    static constexpr TCursorHandle kNames[kStandardCursorCount] = {wcDefault, wcPointer, wcText,
                                                                   wcCrosshair, wcWait, wcNone};
    return kNames[size_t(kind)];
  }
  // A picture (the link's hand) is shown as the desktop shows it, drawn for
  // the scale the page's windows are drawn at.
  TCursorHandle CreateCursor(const TCursorImage& image) override {
    if (image.Width <= 0 || image.Height <= 0 || image.Pixels.size() < size_t(image.Width) * size_t(image.Height))
      return wcDefault;
    TCursorHandle handle = ++FLastCursor;
    web_cursor_create(int(handle), reinterpret_cast<const uint8_t*>(image.Pixels.data()), image.Width, image.Height,
                      image.HotX, image.HotY, DisplayScale());
    return handle;
  }
  void DestroyCursor(TCursorHandle cursor) override {
    if (cursor < kFirstPicture) return;
    web_cursor_destroy(int(cursor));
    if (FCursor == cursor) FCursor = 0;
  }
  void SetCursor(TCursorHandle cursor) override {
    if (cursor && cursor != FCursor) web_set_cursor(int(FCursor = cursor));
  }

  // The browser writes the clipboard later; a refusal then shows the
  // platform's own words in the page.
  bool SetClipboardText(std::string_view text) override {
    return web_clipboard(std::string(text).c_str(), "Ne peut ouvrir le Presse-papiers") != 0;
  }
  void ShowMessageBox(std::string_view title, std::string_view text) override {
    web_message(std::string(title).c_str(), std::string(text).c_str());
  }
  bool OpenDocument(std::string_view target) override { return web_open(std::string(target).c_str()) != 0; }

  // The page cannot know whether a screen reader runs: every window keeps a
  // mirror of itself in the page's DOM, built once and then only mended
  // where the description changed. It starts once the first frame shows:
  // the windows' first description would hold that frame back.
  bool WantsAccessibility() override { return FMirror; }
  void StartMirror() {
    if (FMirror) return;
    FMirror = true;
    Pump();
  }
  void AccessibleChanged(TWindowId id, const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
                         const std::vector<uint32_t>& removed, uint32_t focus) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end()) return;
    for (uint32_t gone : removed) web_access_remove(id, gone);
    // Parents come first, and so are made before their children.
    for (const TAccessNode& n : nodes) {
      if (std::find(changed.begin(), changed.end(), n.Id) == changed.end()) continue;
      web_access_node(id, n.Id, n.Parent, int(n.Role), n.Name.c_str(), n.States, n.Bounds.Left, n.Bounds.Top,
                      n.Bounds.Width(), n.Bounds.Height(), n.Row, n.Column);
    }
    web_access_focus(id, focus, FollowsKeyboard(id) ? 1 : 0);
  }
  void Announce(TWindowId, std::string_view text) override { web_announce(std::string(text).c_str()); }

  TPoint GlobalMouse() override { return FMouse; }
  TPoint ScreenSize() override { return FStage.X ? FStage : TPoint{1024, 768}; }

  // ---- the page's input ----
  void Push(TInputEvent e) {
    if (e.Kind == TInputEvent::MouseMove || e.Kind == TInputEvent::MouseDown || e.Kind == TInputEvent::MouseUp ||
        e.Kind == TInputEvent::ContextMenu) {
      // The page gives the point on its stage; the window's own point follows from its place.
      if (auto it = FWindows.find(e.Window); it != FWindows.end()) {
        e.X = e.ScreenX - it->second.Position.X;
        e.Y = e.ScreenY - it->second.Position.Y;
      }
    }
    if (e.Kind == TInputEvent::MouseMove || e.Kind == TInputEvent::MouseDown || e.Kind == TInputEvent::MouseUp) {
      FMouse = {e.ScreenX, e.ScreenY};
      if (e.Window != FPointerWindow) {
        if (FPointerWindow) FQueue.push_back({.Kind = TInputEvent::WindowLeave, .Window = FPointerWindow});
        FPointerWindow = e.Window;
        if (e.Window) FQueue.push_back({.Kind = TInputEvent::WindowEnter, .Window = e.Window});
      }
    }
    if (e.Kind == TInputEvent::KeyDown || e.Kind == TInputEvent::KeyUp || e.Kind == TInputEvent::Char) e.Window = FFocus;
    FQueue.push_back(e);
    Pump();
  }

  // The pointer went off the page: the window it was over is left, as a
  // desktop says when the pointer leaves a window, which ends its hover and hint.
  void PointerGone() {
    if (!FPointerWindow) return;
    FQueue.push_back({.Kind = TInputEvent::WindowLeave, .Window = FPointerWindow});
    FPointerWindow = 0;
    Pump();
  }

  // Runs the program until nothing is pending, then asks the page to call
  // again when the next timer falls due. An event that arrives while the
  // program runs (a handler that makes the page fire one) is queued and
  // taken before this returns, never run inside it.
  void Pump() {
    if (!FLoop) return;
    if (FPumping) {
      FAgain = true;
      return;
    }
    FPumping = true;
    bool alive = true;
    int64_t due = -1;
    do {
      FAgain = false;
      try {
        alive = FLoop->Turn(due);
      } catch (const std::exception& e) {
        ShowMessageBox("Mirandelle", e.what());
      }
    } while (alive && (FAgain || !FQueue.empty()));
    FPumping = false;
    if (!alive) {
      End();
      return;
    }
    web_set_timeout(due < 0 ? -1.0 : double(std::max<int64_t>(0, due - int64_t(NowMs()))));
  }

  // The page now shows at another whole scale: every window and the stage
  // take their size at it, and each window is told, as a desktop tells it.
  void Rescale(int32_t scale) {
    scale = std::clamp(scale, 1, 3);
    // The stage first: the page places each window in CSS pixels by the stage's scale.
    if (FStage.X && FStageScale != scale) {
      FStage = {FStage.X / FStageScale * scale, FStage.Y / FStageScale * scale};
      FStageScale = scale;
      web_stage(FStage.X, FStage.Y, scale);
    }
    for (auto& [id, w] : FWindows) {
      if (w.Scale == scale) continue;
      w.Width = w.Width / w.Scale * scale;
      w.Height = w.Height / w.Scale * scale;
      w.Position = {w.Position.X / w.Scale * scale, w.Position.Y / w.Scale * scale};
      w.Scale = scale;
      web_window_resize(id, w.Width, w.Height, scale);
      web_window_place(id, w.Position.X, w.Position.Y);
      FQueue.push_back({.Kind = TInputEvent::WindowScale, .Window = id, .Scale = scale});
    }
    Pump();
  }

  void Start() {
    if (FLoop) return;
    FQueue.clear();
    web_listen(1);
    FLoop = StartProgram(*this);
    Pump();
  }

 private:
  struct TWindow {
    TWindowKind Kind = TWindowKind::Normal;
    int32_t Width = 0, Height = 0, Scale = 1;
    TPoint Position;
    bool Visible = false;
  };

  void Focus(TWindowId id) {
    if (id == FFocus) return;
    if (FFocus) FQueue.push_back({.Kind = TInputEvent::WindowBlur, .Window = FFocus});
    FFocus = id;
    if (id) FQueue.push_back({.Kind = TInputEvent::WindowFocus, .Window = id});
    if (id && FPopups.empty()) web_access_keyboard(id);
  }

  // The window whose focus the page's focus follows: an open menu's, else the
  // one that takes the keys.
  bool FollowsKeyboard(TWindowId id) const { return FPopups.empty() ? id == FFocus : id == FPopups.back(); }

  // The program has ended: its windows go with it, and nothing of it is left
  // listening or waiting in the page.
  void End() {
    web_set_timeout(-1);
    web_listen(0);
    FPumping = true;  // the windows' destruction must not turn the program again
    FLoop.reset();
    FPumping = false;
    FQueue.clear();
    FStack.clear();
    FPopups.clear();
    FFocus = FPointerWindow = 0;
    web_ended();
  }

  std::unique_ptr<TProgramLoop> FLoop;
  std::deque<TInputEvent> FQueue;
  std::map<TWindowId, TWindow> FWindows;
  std::vector<TWindowId> FStack;  // top-level windows on show, oldest first
  std::vector<TWindowId> FPopups;  // menus on show, oldest first
  std::unique_ptr<uint32_t[]> FScratch;  // the canvas's bytes of the rectangle being put
  size_t FScratchSize = 0;
  TWindowId FLastId = 0, FMainWindow = 0, FFocus = 0, FPointerWindow = 0;
  TPoint FStage, FMouse;
  int32_t FStageScale = 1;
  TCursorHandle FCursor = 0, FLastCursor = kFirstPicture - 1;
  bool FPumping = false, FAgain = false;
  bool FMirror = false;
};

TWebBackend* gBackend = nullptr;

}  // namespace

void StartWebProgram() {
  static TWebBackend backend;
  gBackend = &backend;
  backend.Start();
}

void ShowStartFailure(std::string_view what) {
  web_message("Mirandelle", std::string(what).c_str());
}

}  // namespace plat

using plat::TInputEvent;

// What the page calls, from its event handlers (library.js).
extern "C" {

// kind: 0 move, 1 press, 2 release, 3 off the page; (x, y) on the stage in
// device pixels; button: 0 left, 1 right, 2 middle.
EMSCRIPTEN_KEEPALIVE void web_pointer(int kind, uint32_t window, int x, int y, int button, int shift) {
  if (!plat::gBackend) return;
  if (kind == 3) return plat::gBackend->PointerGone();
  TInputEvent e;
  e.Kind = kind == 1 ? TInputEvent::MouseDown : kind == 2 ? TInputEvent::MouseUp : TInputEvent::MouseMove;
  e.Window = window;
  e.ScreenX = x;
  e.ScreenY = y;
  e.Button = uint8_t(button);
  e.Shift = uint32_t(shift);
  plat::gBackend->Push(e);
}

// What the page lost, as bits: 1 menus and hints close, 2 the keys held end as
// released, 4 the press under way ends as a release outside would.
EMSCRIPTEN_KEEPALIVE void web_lost(int what) {
  if (!plat::gBackend) return;
  if (what & 4) plat::gBackend->Push({.Kind = TInputEvent::CaptureLost});
  if (what & 2) plat::gBackend->Push({.Kind = TInputEvent::KeysReleased});
  if (what & 1) plat::gBackend->Push({.Kind = TInputEvent::CancelPopups});
}

EMSCRIPTEN_KEEPALIVE void web_key(int down, int key, int repeat, int shift) {
  if (!plat::gBackend) return;
  TInputEvent e;
  e.Kind = down ? TInputEvent::KeyDown : TInputEvent::KeyUp;
  e.Key = uint16_t(key);
  e.Repeat = repeat != 0;
  e.Shift = uint32_t(shift);
  plat::gBackend->Push(e);
}

// A typed character, Latin-1.
EMSCRIPTEN_KEEPALIVE void web_char(int code) {
  if (!plat::gBackend) return;
  TInputEvent e;
  e.Kind = TInputEvent::Char;
  e.Code = char(code);
  plat::gBackend->Push(e);
}

// A finger held still at (x, y): the menu there, if a control has one.
EMSCRIPTEN_KEEPALIVE void web_context_menu(uint32_t window, int x, int y) {
  if (!plat::gBackend) return;
  TInputEvent e;
  e.Kind = TInputEvent::ContextMenu;
  e.Window = window;
  e.ScreenX = x;
  e.ScreenY = y;
  plat::gBackend->Push(e);
}

// A screen reader (or the player through the page's mirror of a window) acts
// on one of its objects: kind 0 its default action, 1 the focus moved to it.
EMSCRIPTEN_KEEPALIVE void web_access_input(int kind, uint32_t window, uint32_t node) {
  if (!plat::gBackend) return;
  TInputEvent e;
  e.Kind = kind == 0 ? TInputEvent::AccessAction : TInputEvent::AccessFocus;
  e.Window = window;
  e.Node = node;
  plat::gBackend->Push(e);
}

// The first frame shows: the windows' mirror can be made.
EMSCRIPTEN_KEEPALIVE void web_mirror_ready() {
  if (plat::gBackend) plat::gBackend->StartMirror();
}

EMSCRIPTEN_KEEPALIVE void web_timer() {
  if (plat::gBackend) plat::gBackend->Pump();
}

EMSCRIPTEN_KEEPALIVE void web_scale(int scale) {
  if (plat::gBackend) plat::gBackend->Rescale(scale);
}

// The page's "play again" after the program ended.
EMSCRIPTEN_KEEPALIVE void web_restart() {
  if (!plat::gBackend) return;
  try {
    plat::gBackend->Start();
  } catch (const std::exception& e) {
    plat::ShowStartFailure(e.what());
  }
}

}
