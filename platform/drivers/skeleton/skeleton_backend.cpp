// A display that shows nothing. Each call does the least that keeps the
// program sound, and says what a real system's display does there; the
// program runs until its main window has been drawn once, then ends.
#include "platform/drivers/skeleton/skeleton_backend.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <thread>

namespace plat {

namespace {

class TSkeletonBackend : public TBackend {
 public:
  uint64_t NowMs() override {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }

  // A real display translates its system's events here (see TInputEvent):
  // a pointer's point in the window's own device pixels, and on the screen.
  bool PollEvent(TInputEvent& e) override {
    if (FQueue.empty()) return false;
    e = FQueue.front();
    FQueue.pop_front();
    return true;
  }

  // Sleeps on the system's own wait (never a polling loop) until input
  // arrives or the time-out passes.
  bool WaitEvent(TInputEvent& e, int64_t timeoutMs) override {
    if (PollEvent(e)) return true;
    // Nothing ever arrives here: a wait without a limit would never end.
    if (timeoutMs < 0) {
      FQueue.push_back({.Kind = TInputEvent::Quit});
      return PollEvent(e);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return false;
  }

  TWindowId CreateWindow(const TWindowParams& params) override {
    TWindowId id = FNextId++;
    FWindows[id] = {params, false};
    return id;
  }
  void DestroyWindow(TWindowId id) override { FWindows.erase(id); }
  void ShowWindow(TWindowId id, bool visible) override {
    if (auto it = FWindows.find(id); it != FWindows.end()) it->second.Visible = visible;
  }
  void SetWindowTitle(TWindowId id, std::string_view title) override {
    if (auto it = FWindows.find(id); it != FWindows.end()) it->second.Params.Title = title;
  }
  void SetWindowIcon(TWindowId, const TSurface&, TPixel) override {}
  TPoint WindowPosition(TWindowId id) override {
    auto it = FWindows.find(id);
    return it == FWindows.end() ? TPoint{} : TPoint{it->second.Params.X, it->second.Params.Y};
  }

  // A real display copies the rectangles to the window (or lends the
  // window's own memory with LendPixels and copies nothing). Here the first
  // picture of a normal window ends the program: it has started, laid out
  // its window and drawn it, which is all a display that shows nothing can tell.
  bool Present(TWindowId id, const TSurface& pixels, const TRegion&) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end() || !it->second.Visible || it->second.Params.Kind != TWindowKind::Normal || FDrawn)
      return true;
    FDrawn = true;
    std::fprintf(stderr, "mirandelle: the skeleton display drew \"%s\" (%d x %d pixels) and shows nothing: the program ends\n",
                 it->second.Params.Title.c_str(), pixels.Width, pixels.Height);
    FQueue.push_back({.Kind = TInputEvent::Quit});
    return true;
  }

  TCursorHandle SystemCursor(TStandardCursor kind) override { return TCursorHandle(0x1000 + int(kind)); }
  TCursorHandle CreateCursor(const TCursorImage&) override { return ++FNextCursor; }
  void DestroyCursor(TCursorHandle) override {}
  void SetCursor(TCursorHandle) override {}

  bool SetClipboardText(std::string_view text) override {
    FClipboard = text;
    return true;
  }
  // A failure the program reports: the system's own box, or at least standard error.
  void ShowMessageBox(std::string_view title, std::string_view text) override {
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
  }
  // A real display hands the address to the desktop's opener as one argument,
  // never through a shell. There is none here.
  bool OpenDocument(std::string_view) override { return false; }

  TPoint GlobalMouse() override { return {}; }
  TPoint ScreenSize() override { return {1024, 768}; }

 private:
  struct TWindow {
    TWindowParams Params;
    bool Visible = false;
  };
  std::map<TWindowId, TWindow> FWindows;
  std::deque<TInputEvent> FQueue;
  std::string FClipboard;
  TWindowId FNextId = 1;
  TCursorHandle FNextCursor = 0x10000;
  bool FDrawn = false;
};

}  // namespace

std::unique_ptr<TBackend> CreateSkeletonBackend() { return std::make_unique<TSkeletonBackend>(); }

}  // namespace plat
