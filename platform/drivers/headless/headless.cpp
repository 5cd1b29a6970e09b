// The display-free back end used by the tests.
#include "platform/drivers/headless/headless.h"

#include <algorithm>
#include <cstring>


namespace plat {

namespace {
// Pixels at the end of each lent row, so that a form that took the row
// length for the width would show it.
constexpr int32_t kLentPadding = 3;
}  // namespace

bool THeadlessBackend::PollEvent(TInputEvent& e) {
  if (FQueue.empty()) return false;
  e = FQueue.front();
  FQueue.pop_front();
  // Events that HoldPointer moved to the queue's head are counted off as they are read; only at
  // zero can a later HoldPointer(false) let go.
  if (FHeldLeft > 0) --FHeldLeft;
  if (e.Kind == TInputEvent::MouseMove || e.Kind == TInputEvent::MouseDown || e.Kind == TInputEvent::MouseUp ||
      e.Kind == TInputEvent::ContextMenu) {
    // Tests give the screen point; the window's own point follows from its place.
    if (e.Kind != TInputEvent::ContextMenu) FMouse = {e.ScreenX, e.ScreenY};
    // A window at (100, 50) and a screen point of (130, 70) give X = 30, Y = 20. With Window 0, or
    // a window destroyed since the push, X and Y stay as pushed.
    if (const TWindow* w = Window(e.Window)) {
      e.X = e.ScreenX - w->Position.X;
      e.Y = e.ScreenY - w->Position.Y;
    }
  }
  return true;
}

// False also after the clock has moved, so the caller must look at its timers then. With a
// negative timeout and an empty queue it returns at once and the clock stands still.
bool THeadlessBackend::WaitEvent(TInputEvent& e, int64_t timeoutMs) {
  if (PollEvent(e)) return true;
  // Nothing will ever arrive on its own: time passes to the next timer.
  if (timeoutMs > 0) FNow += uint64_t(timeoutMs);
  return false;
}

TWindowId THeadlessBackend::CreateWindow(const TWindowParams& params) {
  TWindowId id = FNextId++;
  TWindow& w = FWindows[id];
  w.Params = params;
  // On the 1024 x 768 screen of scale 1, a centred 400 x 300 window lands at (312, 234).
  if (params.Centered)
    w.Position = {(ScreenSize().X - params.Width) / 2, (ScreenSize().Y - params.Height) / 2};
  else
    w.Position = {params.X, params.Y};
  w.Screen.Resize(params.Width, params.Height, 0);
  return id;
}

// The window's lent memory goes with it, so a surface that borrowed it must not be used
// afterwards.
void THeadlessBackend::DestroyWindow(TWindowId id) { FWindows.erase(id); }

void THeadlessBackend::ShowWindow(TWindowId id, bool visible) {
  TWindow* w = Window(id);
  if (!w) return;
  Shows.emplace_back(id, visible);
  // Only a change from hidden to visible awaits a new first picture; showing a visible window
  // again keeps the old one.
  if (visible && !w->Visible) w->AwaitsFirstPicture = true;
  w->Visible = visible;
}

void THeadlessBackend::SetWindowTitle(TWindowId id, std::string_view title) {
  if (TWindow* w = Window(id)) w->Params.Title = title;
}

void THeadlessBackend::SetWindowIcon(TWindowId id, const TSurface&, TPixel) {
  if (TWindow* w = Window(id)) w->HasIcon = true;
}

TPoint THeadlessBackend::WindowPosition(TWindowId id) {
  TWindow* w = Window(id);
  return w ? w->Position : TPoint{};
}

bool THeadlessBackend::LendPixels(TWindowId id, TSurface& pixels) {
  TWindow* w = Window(id);
  if (!LendsPixels || !w) return false;
  if (w->Lent.Width == 0) w->Lent.Resize(w->Params.Width + kLentPadding, w->Params.Height);
  // Must come before the flag is cleared: it may set LentReplaced, but the caller is about to
  // receive the new memory, and a flag left set would make its next Present fail.
  TakeNewSize(*w);
  w->LentReplaced = false;
  // The form gets the true width and, apart from it, the row length: 200 and 203 for a window 200
  // wide.
  pixels.Borrow(w->Lent.Row(0), w->Lent.Width - kLentPadding, w->Lent.Height, w->Lent.Width);
  return true;
}

void THeadlessBackend::ReplaceLentPixels(TWindowId id, int32_t width, int32_t height) {
  // Only noted here: the old memory stays valid until the next LendPixels or Present. A width of 0
  // would count as no change.
  if (TWindow* w = Window(id)) w->Resized = {width, height};
}

void THeadlessBackend::TakeNewSize(TWindow& w) {
  if (w.Resized.X == 0) return;
  w.Lent = TSurface();
  w.Lent.Resize(w.Resized.X + kLentPadding, w.Resized.Y, 0x123456);
  w.Resized = {};
  w.LentReplaced = true;
}

bool THeadlessBackend::Present(TWindowId id, const TSurface& pixels, const TRegion& rects) {
  TWindow* w = Window(id);
  if (!w) return true;
  TakeNewSize(*w);
  // Checked before any pixel is read, since a borrowed surface still points at the freed memory.
  // LentReplaced stays set until LendPixels is called again; a form with pixels of its own carries
  // on.
  if (pixels.Borrowed() && w->LentReplaced) return false;
  if (w->Screen.Width != pixels.Width || w->Screen.Height != pixels.Height)
    w->Screen.Resize(pixels.Width, pixels.Height, 0);
  for (const TRect& r0 : rects.Rects()) {
    // Clipping keeps the copy inside both surfaces, which have equal sizes by now; {-5, 0, 10, 20}
    // is recorded as {0, 0, 10, 20}.
    TRect r = r0.Intersect({0, 0, pixels.Width, pixels.Height});
    if (r.IsEmpty()) continue;
    w->Presented.push_back(r);
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      std::memcpy(w->Screen.Row(y) + r.Left, pixels.Row(y) + r.Left, size_t(r.Width()) * sizeof(TPixel));
  }
  // Presenting to a hidden window does not use up the wait.
  if (w->Visible && w->AwaitsFirstPicture) {
    w->AwaitsFirstPicture = false;
    w->FirstPicture = w->Screen;
  }
  return true;
}

TCursorHandle THeadlessBackend::ResourceCursor(std::string_view name) {
  auto it = ResourceCursors.find(name);
  return it == ResourceCursors.end() ? 0 : it->second;
}

TCursorHandle THeadlessBackend::CreateCursor(const TCursorImage& image) {
  // Counted from 0x10000, apart from the system cursors' handles, which start at 0x1000.
  TCursorHandle h = FNextCursor++;
  Cursors[h] = image;
  return h;
}

void THeadlessBackend::DestroyCursor(TCursorHandle cursor) {
  if (Cursors.erase(cursor)) ++DestroyedCursors;
}

bool THeadlessBackend::SetClipboardText(std::string_view text) {
  if (ClipboardFails) return false;
  Clipboard = text;
  return true;
}

void THeadlessBackend::ShowMessageBox(std::string_view title, std::string_view text) {
  MessageBoxes.emplace_back(title, text);
}

bool THeadlessBackend::OpenDocument(std::string_view target) {
  if (OpenerFails) return false;
  Opened.emplace_back(target);
  return true;
}

void THeadlessBackend::AccessibleChanged(TWindowId id, const std::vector<TAccessNode>& nodes,
                                         const std::vector<uint32_t>& changed, const std::vector<uint32_t>&,
                                         uint32_t focus) {
  TAccessRecord& r = AccessTrees[id];
  r.Nodes = nodes;
  r.Focus = focus;
  ++r.Updates;
  for (uint32_t c : changed)
    for (const TAccessNode& n : nodes)
      if (n.Id == c) r.Heard.push_back(n.Name);
}

THeadlessBackend::TWindow* THeadlessBackend::Window(TWindowId id) {
  auto it = FWindows.find(id);
  return it == FWindows.end() ? nullptr : &it->second;
}

void THeadlessBackend::ChangeWindowScale(TWindowId id, int32_t scale) {
  TWindow* w = Window(id);
  if (!w) return;
  TWindowParams& p = w->Params;
  // Dividing first gives the logical size: 300 at scale 2 is 150, then 450 at scale 3. Both sizes
  // need the old Scale, so it is replaced after them.
  p.Width = p.Width / p.Scale * scale;
  p.Height = p.Height / p.Scale * scale;
  p.Scale = scale;
  w->Screen.Resize(p.Width, p.Height, 0);
  // Memory the window lent is of the old size: the display makes new memory.
  if (w->Lent.Width) w->Resized = {p.Width, p.Height};
  TInputEvent e;
  e.Kind = TInputEvent::WindowScale;
  e.Window = id;
  e.Scale = scale;
  Push(e);
}

}  // namespace plat
