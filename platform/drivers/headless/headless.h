// A display-free back end: a virtual clock, injected input, and a record of what reaches the screen.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/drivers/backend.h"

namespace plat {

class THeadlessBackend : public TBackend {
 public:
  struct TWindow {
    TWindowParams Params;
    bool Visible = false;
    TPoint Position;
    TSurface Screen;            // what has been presented
    TSurface Lent;              // the window's own memory, when the back end lends it
    TPoint Resized;             // a new size for it, taken when next asked for
    bool LentReplaced = false;  // the form still holds memory that was freed
    std::vector<TRect> Presented;  // every rectangle sent, in order
    TSurface FirstPicture;      // the screen after the first present since the window was last shown
    bool AwaitsFirstPicture = false;
    bool HasIcon = false;
  };

  uint64_t NowMs() override { return FNow; }
  bool PollEvent(TInputEvent& e) override;
  bool WaitEvent(TInputEvent& e, int64_t timeoutMs) override;

  int32_t DisplayScale() override { return FScale; }
  TWindowId CreateWindow(const TWindowParams& params) override;
  void DestroyWindow(TWindowId id) override;
  void ShowWindow(TWindowId id, bool visible) override;
  void SetWindowTitle(TWindowId id, std::string_view title) override;
  void SetWindowIcon(TWindowId id, const TSurface& icon, TPixel transparentKey) override;
  TPoint WindowPosition(TWindowId id) override;
  bool LendPixels(TWindowId id, TSurface& pixels) override;
  bool Present(TWindowId id, const TSurface& pixels, const TRegion& rects) override;

  TCursorHandle SystemCursor(TStandardCursor kind) override { return 0x1000 + TCursorHandle(kind); }
  // The system cursor shown for one of the platform's cursor ids.
  TCursorHandle SystemCursor(TCursor index) { return SystemCursor(StandardCursorOf(index)); }
  bool HoldPointer(bool hold) override {
    if (!hold && FHeldLeft > 0) hold = true;  // not all given yet
    if (!hold && !UnreadUnderHold.empty()) {
      FQueue.insert(FQueue.begin(), UnreadUnderHold.begin(), UnreadUnderHold.end());
      FHeldLeft = UnreadUnderHold.size();
      UnreadUnderHold.clear();
      hold = true;
    }
    PointerHeld = hold;
    return hold;
  }
  TCursorHandle ResourceCursor(std::string_view name) override;
  TCursorHandle CreateCursor(const TCursorImage& image) override;
  void DestroyCursor(TCursorHandle cursor) override;
  void SetCursor(TCursorHandle cursor) override { FCursor = cursor; }

  bool SetClipboardText(std::string_view text) override;
  void ShowMessageBox(std::string_view title, std::string_view text) override;
  bool OpenDocument(std::string_view target) override;

  TPoint GlobalMouse() override { return FMouse; }
  // A screen of 1024 x 768 logical pixels.
  TPoint ScreenSize() override { return {1024 * FScale, 768 * FScale}; }

  // ---- for tests ----
  // Windows lend their memory, with rows padded as a display's may be.
  bool LendsPixels = false;
  // The system resized the window: as a display does, the back end frees the
  // memory the window lent and makes new memory of that size the next time
  // it is asked for the window's pixels.
  void ReplaceLentPixels(TWindowId id, int32_t width, int32_t height);
  void Push(const TInputEvent& e) { FQueue.push_back(e); }
  TWindow* Window(TWindowId id);
  TCursorHandle CurrentCursor() const { return FCursor; }
  // Moves the virtual clock, firing each timer at the time it falls due. The
  // loop is the application's (ProcessMessages, NextTimerDue), which lives
  // above this back end.
  template <class TLoop>
  void Advance(TLoop& app, uint64_t ms) {
    uint64_t target = FNow + ms;
    app.ProcessMessages();
    uint64_t due;
    while (app.NextTimerDue(due) && due <= target) {
      FNow = std::max(FNow, due);
      app.ProcessMessages();
    }
    FNow = target;
    app.ProcessMessages();
  }
  // Moves the virtual clock at once, as a machine waking from sleep does:
  // the timers find themselves overdue at the next ProcessMessages.
  void Jump(uint64_t ms) { FNow += ms; }
  // The scale of the windows made from now on (and of the screen).
  void SetScale(int32_t scale) { FScale = scale; }
  // Moves a window to a screen of another scale, as a desktop would: the
  // window takes the size for it and the platform hears of the change.
  void ChangeWindowScale(TWindowId id, int32_t scale);

  bool PointerHeld = false;  // the platform asked for every press on the screen
  // Input the system took under the hold and the program has not read yet:
  // asked to let go, the back end gives it first and holds on.
  std::vector<TInputEvent> UnreadUnderHold;
  // Accessibility, recorded for the tests: off unless a test turns it on.
  bool WantsAccessibility() override { return Accessible; }
  void AccessibleChanged(TWindowId id, const std::vector<TAccessNode>& nodes, const std::vector<uint32_t>& changed,
                         const std::vector<uint32_t>& removed, uint32_t focus) override;
  void Announce(TWindowId id, std::string_view text) override { Announced.emplace_back(id, text); }
  bool Accessible = false;
  bool ReducedMotion() override { return LessMotion; }
  bool LessMotion = false;
  struct TAccessRecord {
    std::vector<TAccessNode> Nodes;
    uint32_t Focus = 0;
    int Updates = 0;
    std::vector<std::string> Heard;  // the name of each object new or changed, update after update
  };
  std::map<TWindowId, TAccessRecord> AccessTrees;
  std::vector<std::pair<TWindowId, std::string>> Announced;
  bool ClipboardFails = false;
  bool OpenerFails = false;
  std::string Clipboard;
  std::vector<std::pair<std::string, std::string>> MessageBoxes;
  std::vector<std::string> Opened;
  // Every window shown or hidden, in the order the platform asked.
  std::vector<std::pair<TWindowId, bool>> Shows;
  std::map<TCursorHandle, TCursorImage> Cursors;
  // Cursors the program carries in the system's own format, by name (none unless a test adds them).
  std::map<std::string, TCursorHandle, std::less<>> ResourceCursors;
  int DestroyedCursors = 0;

 private:
  static void TakeNewSize(TWindow& w);

  uint64_t FNow = 1000;
  int32_t FScale = 1;
  TWindowId FNextId = 1;
  std::map<TWindowId, TWindow> FWindows;
  std::deque<TInputEvent> FQueue;
  size_t FHeldLeft = 0;  // events at the queue's head that came from the hold
  TCursorHandle FCursor = 0;
  TCursorHandle FNextCursor = 0x10000;
  TPoint FMouse;
};

}  // namespace plat
