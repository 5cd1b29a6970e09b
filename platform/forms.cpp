// Forms and the application: windows, focus, the message loop, input dispatch, painting, timers.
#include "forms.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "menus.h"
#include "resources.h"

namespace plat {

// Turns back-end events into calls on controls, and invalid areas of controls into pixels. The
// message loop empties the event queue, fires due timers, paints, then sleeps until the next event
// or timer. Controls of one form draw into that form's single pixel buffer, and FPresent gathers
// the changed area until the back end is handed it. The application keeps bare pointers to forms,
// timers and controls, so their destruction has to be reported to it, and dispatch checks those
// pointers again after running handlers. Both globals below live exactly as long as the
// application object.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// ---- TForm ----

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FColor = clBtnFace;
  FParentColor = false;
  FParentFont = false;
  FWidth = 320;
  FHeight = 240;
}

// The application's bare pointers to this form go before its window does. The DestroyWnd called
// here is TForm's own, since any derived part of the object is already gone.
TForm::~TForm() {
  if (Application) {
    auto& forms = Application->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application->FMainForm == this) Application->FMainForm = nullptr;
    if (Application->FActiveForm == this) Application->FActiveForm = nullptr;
    if (Application->FHoverForm == this) Application->FHoverForm = nullptr;
  }
  DestroyWnd();
}

// Every style except bsNone carries the full WS_CAPTION, so CreateWnd leaves its frame to the
// desktop unless an override changes the flags.
void TForm::CreateParams(TCreateParams& params) {
  params.Caption = FCaption;
  params.Width = FWidth;
  params.Height = FHeight;
  switch (FBorderStyle) {
    case bsNone:
      params.Style = WS_POPUP;
      break;
    case bsDialog:
      params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
      params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
    case bsSizeToolWin:
      params.Style = WS_CAPTION | WS_SYSMENU;
      params.ExStyle = WS_EX_TOOLWINDOW;
      break;
    default:
      params.Style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
  }
}

void TForm::CreateWnd() {
  TCreateParams params;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the tests below compare the whole mask
  // first. A plain nonzero test would take a window with only a thin border for a captioned one.
  CreateParams(params);
  // With a whole caption the desktop decorates the window; otherwise the
  // platform draws what is left of the frame itself.
  if ((params.Style & WS_CAPTION) == WS_CAPTION)
    FFrame = 0;
  else if ((params.Style & WS_DLGFRAME) || (params.ExStyle & WS_EX_DLGMODALFRAME))
    FFrame = 3;
  else if (params.Style & WS_BORDER)
    FFrame = 1;
  else
    FFrame = 0;
  // The buffer holds the client area plus the frame on both sides: 320 by 240 with a frame of 3
  // gives 326 by 246. Client coordinates therefore need FFrame added before they index the buffer.
  FBuffer.Resize(FWidth + 2 * FFrame, FHeight + 2 * FFrame, ColorToPixel(FColor));
  TWinControl::CreateWnd();
  PaintFrame();
  if (Application) {
    TWindowParams w;
    w.Title = params.Caption;
    w.Width = FBuffer.Width;
    w.Height = FBuffer.Height;
    // FFrame is also 0 for a borderless popup, so the caption has to be tested as well.
    w.Decorated = FFrame == 0 && (params.Style & WS_CAPTION) == WS_CAPTION;
    w.Centered = FPosition == poScreenCenter;
    w.X = FLeft;
    w.Y = FTop;
    w.Kind = params.Kind;
    FWindowKind = params.Kind;
    FWindow = Application->Backend().CreateWindow(w);
    // An icon set before this window existed reaches it here; SetIcon itself covers the windows
    // that already exist.
    if (Application->FHaveIcon) Application->Backend().SetWindowIcon(FWindow, Application->FIcon, Application->FIconKey);
  }
}

// Clearing FWindow lets this run twice, for instance by hand and then from the destructor, without
// destroying the window again.
void TForm::DestroyWnd() {
  if (FWindow && Application) Application->Backend().DestroyWindow(FWindow);
  FWindow = 0;
  TWinControl::DestroyWnd();
}

// The classic raised dialog frame, outermost ring first.
void TForm::PaintFrame() {
  if (FFrame == 0) return;
  const TColor lightOuter = cl3DLight, darkOuter = cl3DDkShadow;
  const TColor lightInner = clBtnHighlight, darkInner = clBtnShadow;
  int32_t w = FBuffer.Width, h = FBuffer.Height;
  // Draws a one-pixel ring i pixels in from the edge, with tl on the top and left sides and br on
  // the bottom and right.
  auto ring = [&](int i, TColor tl, TColor br) {
    TPixel a = ColorToPixel(tl), b = ColorToPixel(br);
    for (int32_t x = i; x < w - i; ++x) {
      FBuffer.Row(i)[x] = a;
      FBuffer.Row(h - 1 - i)[x] = b;
    }
    for (int32_t y = i; y < h - i; ++y) {
      FBuffer.Row(y)[i] = a;
      FBuffer.Row(y)[w - 1 - i] = b;
    }
    // The vertical pass has just put the tl colour in the bottom-left corner; this gives both
    // shared corners the br colour.
    FBuffer.Row(h - 1 - i)[i] = b;
    FBuffer.Row(i)[w - 1 - i] = b;
  };
  if (FFrame == 1) {
    ring(0, clWindowFrame, clWindowFrame);
  } else {
    ring(0, lightOuter, darkOuter);
    ring(1, lightInner, darkInner);
    // The two shaded rings take 0 and 1, so a frame of 3 gets one ring of plain face colour inside
    // them.
    for (int i = 2; i < FFrame; ++i) ring(i, clBtnFace, clBtnFace);
  }
  FPresent.Add({0, 0, w, h});
}

// Showing makes the window, settles the focus, paints into the buffer and only then puts the
// window up. Hiding hands on the keyboard and drops the hover and capture that point into this
// form.
void TForm::SetVisible(bool v) {
  if (v == FVisible) return;
  FVisible = v;
  // Without an application only the flag changes: no window is made and no CM_VISIBLECHANGED is
  // sent.
  if (!Application) return;
  TBackend& backend = Application->Backend();
  if (v) {
    HandleNeeded();
    // Paint everything before the window appears, so it shows complete.
    std::vector<TWinControl*> all{this};
    // Walks by index because the list grows during the loop, which could invalidate iterators.
    // Parents come before their children.
    for (size_t i = 0; i < all.size(); ++i)
      for (TControl* c : all[i]->FControls)
        if (c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
    for (TWinControl* w : all) w->InvalidateRect(nullptr, true);
    if (!FShownOnce) {
      FShownOnce = true;
      // The first tab stop is chosen only on the first showing and only if nothing has the focus
      // yet; later showings keep the control that had it.
      if (!FActiveControl) SelectNext(true);
    }
    // A hint window shows over the others without taking the keyboard.
    if (FWindowKind != TWindowKind::Tooltip) Application->ActivateForm(this);
    Application->PaintForm(this);
    // The whole buffer is sent, whatever PaintForm marked, and the region is then cleared so
    // PaintPending does not send it again.
    FPresent = TRegion({0, 0, FBuffer.Width, FBuffer.Height});
    backend.ShowWindow(FWindow, true);
    backend.Present(FWindow, FBuffer, FPresent);
    FPresent.Clear();
  } else {
    if (FWindow) backend.ShowWindow(FWindow, false);
    FActive = false;
    if (Application->FActiveForm == this) {
      // The keyboard passes to another shown window, the main one first.
      Application->FActiveForm = nullptr;
      // Takes the first shown form in list order, but lets the main form replace it if that is
      // shown too. Hint windows are passed over.
      TForm* next = nullptr;
      for (TForm* f : Application->FForms)
        if (f != this && f->FVisible && f->FWindowKind == TWindowKind::Normal && (!next || f == Application->FMainForm))
          next = f;
      if (next) Application->ActivateForm(next);
    }
    if (Application->FHoverForm == this) Application->SetHover(nullptr);
    // A capture left on a hidden form would go on taking the mouse moves meant for other windows.
    if (Application->FCapture && GetParentForm(Application->FCapture) == this) Application->FCapture = nullptr;
  }
  Perform(CM_VISIBLECHANGED, v);
}

// Closing the main form ends the program. Any other form is only hidden, not deleted, so it can be
// shown again.
void TForm::Close() {
  if (Application && Application->MainForm() == this)
    Application->Terminate();
  else
    Hide();
}

void TForm::SetActiveControl(TWinControl* c) {
  if (c == FActiveControl) return;
  TWinControl* old = FActiveControl;
  FActiveControl = c;
  if (old) Fire(old->OnExit, old);
  FocusControlChanged(c);
  // An OnExit handler or the focus message may already have moved the focus elsewhere, so OnEnter
  // fires only if this control still has it.
  if (c && FActiveControl == c) Fire(c->OnEnter, c);
}

void TForm::FocusControlChanged(TWinControl* c) { Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<intptr_t>(c)); }

// Moves round the tab stops that can take the focus, wrapping at both ends: with stops A, B, C and
// the focus on C, forward gives A. If the focused control is not among them, forward starts at the
// first and backward at the last.
void TForm::SelectNext(bool forward) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  std::vector<TWinControl*> stops;
  for (TWinControl* c : list)
    if (c->TabStop() && c->CanFocus()) stops.push_back(c);
  if (stops.empty()) return;
  auto it = std::find(stops.begin(), stops.end(), FActiveControl);
  TWinControl* next;
  if (it == stops.end())
    next = forward ? stops.front() : stops.back();
  else if (forward)
    next = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
  else
    next = (it == stops.begin()) ? stops.back() : *(it - 1);
  SetActiveControl(next);
}

// Searches in order of registration, so when a name was registered twice the earlier handler wins.
// Returns null for an unknown name.
const TNotifyEvent* TForm::FindMethod(std::string_view name) const {
  for (const auto& [n, m] : FMethods)
    if (n == name) return &m;
  return nullptr;
}

void TForm::RegisterMethod(std::string name, TNotifyEvent method) {
  FMethods.emplace_back(std::move(name), std::move(method));
}

void TForm::WndProc(TMessage& m) {
  if (m.Msg == CM_DIALOGKEY) {
    // The form moves the focus with the arrow keys; other keys go to its controls.
    if (m.WParam == VK_LEFT || m.WParam == VK_UP || m.WParam == VK_RIGHT || m.WParam == VK_DOWN) {
      SelectNext(m.WParam == VK_RIGHT || m.WParam == VK_DOWN);
      // A nonzero result stops KeyInput, so the focused control gets no KeyDown for this arrow.
      m.Result = 1;
      return;
    }
  }
  TCustomControl::WndProc(m);
}

// ---- TTimer ----

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

// The application lists timers by bare pointer and would otherwise visit this one on its next
// pass.
TTimer::~TTimer() {
  if (Application) Application->TimerDestroyed(this);
}

void TTimer::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t ms) {
  if (ms == FInterval) return;
  FInterval = ms;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

// Every restart counts a full interval from now: a change to 500 ms at time 1000 makes the timer
// due at 1500, whatever had already elapsed. A stopped timer stays in the application's list with
// FRunning false, which the scans there skip.
void TTimer::UpdateTimer() {
  FRunning = false;
  if (FEnabled && FInterval != 0 && FOnTimer && Application) {
    FRunning = true;
    FDueAt = Application->Now() + FInterval;
    Application->TimerChanged(this);
  }
}

// ---- TScreen ----

TScreen::~TScreen() {
  // Freeing the handles needs the back end, so the application's destructor deletes the screen
  // while Application is still set.
  if (Application)
    for (auto& [index, handle] : FCursors) Application->Backend().DestroyCursor(handle);
}

// Registered cursors come first, even for a negative index. Other negative indexes name system
// cursors, and an unknown index from 0 up falls back to the arrow.
TCursorHandle TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  if (!Application) return 0;
  if (index < 0) return Application->Backend().SystemCursor(static_cast<int16_t>(index));
  return Application->Backend().SystemCursor(crArrow);
}

// The screen owns the handles it stores and destroys one when it is replaced. Setting the same
// handle again must return early, or the entry would keep a destroyed cursor. A zero handle just
// removes the entry.
void TScreen::SetCursors(int index, TCursorHandle cursor) {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) {
    if (it->second == cursor) return;
    if (Application) Application->Backend().DestroyCursor(it->second);
    FCursors.erase(it);
  }
  if (cursor) FCursors[index] = cursor;
  if (Application) Application->UpdateCursor();
}

// Returns 0 without an application, without the resource, or when the text has no valid hotspot
// line or no rows. The name is lowered and given its extension, so "Hand" looks for "hand.cursor".
TCursorHandle LoadCursor(std::string_view name) {
  if (!Application) return 0;
  std::string file;
  // The cast to unsigned char matters because tolower is undefined for negative values other than
  // EOF.
  for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  file += ".cursor";
  auto data = TryFindResource(file);
  if (!data.data()) return 0;
  // A text picture: "hotspot X Y", then rows of 'X' (black), '.' (white), ' ' (clear).
  std::string text(reinterpret_cast<const char*>(data.data()), data.size());
  std::istringstream in(text);
  std::string line;
  TCursorImage image;
  if (!std::getline(in, line) || std::sscanf(line.c_str(), "hotspot %d %d", &image.HotX, &image.HotY) != 2) return 0;
  std::vector<std::string> rows;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF ending in place, where it would count as one
    // more column.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(line);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) return 0;
  image.Height = static_cast<int32_t>(rows.size());
  // The longest row sets the width. Shorter rows keep the zeros assigned below and so end in clear
  // pixels: rows "X." and "X" give a width of 2 and the pixels 1, 2, 1, 0.
  for (const auto& r : rows) image.Width = std::max<int32_t>(image.Width, static_cast<int32_t>(r.size()));
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), '\0');
  for (int32_t y = 0; y < image.Height; ++y)
    for (size_t x = 0; x < rows[size_t(y)].size(); ++x) {
      char c = rows[size_t(y)][x];
      image.Pixels[size_t(y) * size_t(image.Width) + x] = c == 'X' ? 1 : c == '.' ? 2 : 0;
    }
  return Application->Backend().CreateCursor(image);
}

// ---- TApplication ----

TApplication::TApplication(TBackend& backend) : TComponent(nullptr), FBackend(backend) {
  Application = this;
  Screen = new TScreen;
  InstallPopupServices(*this);
  // The default title is the program's name.
  FTitle = "mirandelle";
  // glibc provides this as the program's name without its directory. If it is null or empty the
  // title above stays.
  if (const char* prog = program_invocation_short_name; prog && *prog) FTitle = prog;
}

// The order matters: components may still call the application, and the screen needs it to free
// its cursors, so the globals are cleared last.
TApplication::~TApplication() {
  // Forms and their controls go first, while the application still answers them.
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  delete Screen;
  Screen = nullptr;
  Application = nullptr;
}

void TApplication::SetIcon(const TBitmap& icon, TPixel transparentKey) {
  FIcon = icon.Surface();
  FIconKey = transparentKey;
  FHaveIcon = true;
  for (TForm* f : FForms)
    if (f->WindowId()) FBackend.SetWindowIcon(f->WindowId(), FIcon, FIconKey);
}

// The first form reported becomes the main one; if that form is destroyed, the next one reported
// takes its place. Reporting a form twice does not list it twice.
void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
  if (std::find(FForms.begin(), FForms.end(), form) == FForms.end()) FForms.push_back(form);
}

void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

// Takes all waiting input before timers and painting, so a burst of events costs one repaint. It
// never waits for input.
void TApplication::ProcessMessages() {
  TInputEvent e;
  while (!FTerminated && FBackend.PollEvent(e)) DispatchInput(e);
  FireDueTimers();
  PaintPending();
}

void TApplication::HandleMessage() {
  ProcessMessages();
  if (FTerminated) return;
  // Stays at -1 when no timer is running, so that only an event ends the wait.
  int64_t timeout = -1;
  uint64_t due = 0;
  if (NextTimerDue(due)) {
    uint64_t now = Now();
    // Both times are unsigned, so an overdue timer has to be caught before subtracting, or the
    // difference would wrap to a huge wait. Due at 1500 with now at 1200 waits 300; due at 1100
    // waits 0.
    timeout = due > now ? int64_t(due - now) : 0;
  }
  TInputEvent e;
  if (FBackend.WaitEvent(e, timeout)) DispatchInput(e);
  // Handles whatever arrived with the waking event, and fires the timer if the wait ended on one,
  // before this round returns.
  ProcessMessages();
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    OnException(e);
    return;
  }
  FBackend.ShowMessageBox(FTitle, e.what());
}

// Writes due only when a running timer is found; on false the caller's value is untouched.
bool TApplication::NextTimerDue(uint64_t& due) const {
  bool any = false;
  for (const TTimer* t : FTimers)
    if (t->FRunning && (!any || t->FDueAt < due)) {
      due = t->FDueAt;
      any = true;
    }
  return any;
}

void TApplication::TimerChanged(TTimer* t) {
  // A restart takes a new serial number, so a restarted timer goes behind others due at the same
  // moment.
  t->FSerial = ++FTimerSerial;
  if (std::find(FTimers.begin(), FTimers.end(), t) == FTimers.end()) FTimers.push_back(t);
}

void TApplication::TimerDestroyed(TTimer* t) {
  FTimers.erase(std::remove(FTimers.begin(), FTimers.end(), t), FTimers.end());
}

void TApplication::FireDueTimers() {
  // The time is read once, so a timer that falls due while handlers run waits for the next call.
  uint64_t now = Now();
  // Each timer ticks at most once per call; ties go in the order the timers started.
  std::vector<TTimer*> fired;
  // The list is searched afresh for each tick because a handler may start, stop or delete timers.
  for (;;) {
    TTimer* next = nullptr;
    for (TTimer* t : FTimers) {
      if (!t->FRunning || t->FDueAt > now) continue;
      if (std::find(fired.begin(), fired.end(), t) != fired.end()) continue;
      if (!next || t->FDueAt < next->FDueAt || (t->FDueAt == next->FDueAt && t->FSerial < next->FSerial)) next = t;
    }
    if (!next) break;
    fired.push_back(next);
    // Counting from the old due time keeps a steady rhythm, while ticks missed altogether are
    // dropped. With an interval of 100 and a due time of 1000, now at 1050 gives 1100, but now at
    // 1350 gives 1450. This is done before the handler runs, so a restart made inside it stands.
    next->FDueAt += next->FInterval;
    if (next->FDueAt <= now) next->FDueAt = now + next->FInterval;
    // Runs a copy, since the handler may replace FOnTimer or delete the timer while it is
    // executing.
    TNotifyEvent handler = next->FOnTimer;
    Guard([&] { handler(next); });
    ReleaseCanvases();
    if (FTerminated) break;
  }
}

// ---- input ----

TForm* TApplication::FormOfWindow(TWindowId id) const {
  // A form without a window stores 0, so without this check an event with no window would match
  // it.
  if (!id) return nullptr;
  for (TForm* f : FForms)
    if (f->FWindow == id) return f;
  return nullptr;
}

TForm* TApplication::FormAtScreen(TPoint p) const {
  auto inside = [&](TForm* f) {
    // A hint window is never a target: the pointer acts on what lies beneath.
    if (!f->FVisible || !f->FWindow || f->FWindowKind == TWindowKind::Tooltip) return false;
    TPoint o = FBackend.WindowPosition(f->FWindow);
    return TRect{o.X, o.Y, o.X + f->FBuffer.Width, o.Y + f->FBuffer.Height}.Contains(p.X, p.Y);
  };
  // No stacking order is kept here: the active form counts as topmost, then the rest from the last
  // in the list back to the first.
  if (FActiveForm && inside(FActiveForm)) return FActiveForm;
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    if (inside(*it)) return *it;
  return nullptr;
}

// Goes down one level at a time, making the point relative to each child. For a panel at (100,50)
// holding a button at (10,20), the point (115,75) becomes (15,25) and then (5,5). Where no child
// lies under the point the container itself is returned, so the result is never null for a valid
// form.
TControl* TApplication::FindControl(TForm* form, TPoint p, bool allowDisabled) const {
  TWinControl* w = form;
  for (;;) {
    TControl* c = w->ControlAtPos(p.X, p.Y, allowDisabled);
    if (!c) return w;
    p.X -= c->FLeft;
    p.Y -= c->FTop;
    if (!c->IsWindowed()) return c;
    w = static_cast<TWinControl*>(c);
  }
}

void TApplication::DispatchInput(const TInputEvent& e) {
  Guard([&] {
    switch (e.Kind) {
      case TInputEvent::MouseMove:
      case TInputEvent::MouseDown:
      case TInputEvent::MouseUp:
        MouseInput(e);
        break;
      case TInputEvent::KeyDown:
      case TInputEvent::KeyUp:
        KeyInput(e);
        break;
      case TInputEvent::Char:
        CharInput(e, false);
        break;
      case TInputEvent::SysChar:
        CharInput(e, true);
        break;
      case TInputEvent::WindowClose:
        if (TForm* f = FormOfWindow(e.Window)) f->Close();
        break;
      case TInputEvent::WindowExposed:
        // The buffer still holds the form's pixels, so an exposed window is sent again without
        // repainting any control.
        if (TForm* f = FormOfWindow(e.Window); f && f->FVisible)
          FBackend.Present(f->FWindow, f->FBuffer, TRegion({0, 0, f->FBuffer.Width, f->FBuffer.Height}));
        break;
      case TInputEvent::WindowLeave:
        // During a capture the pointer may leave the window while the button is held, and the
        // hover is left alone.
        if (TForm* f = FormOfWindow(e.Window); f && f == FHoverForm && !FCapture) SetHover(nullptr);
        break;
      case TInputEvent::WindowFocus:
        if (TForm* f = FormOfWindow(e.Window); f && f->FVisible) ActivateForm(f);
        break;
      case TInputEvent::WindowBlur:
        if (TForm* f = FormOfWindow(e.Window); f && f == FActiveForm) {
          // Only the activity is dropped. FActiveControl stays, so ActivateForm gives the keyboard
          // back to the same control.
          f->FActive = false;
          FActiveForm = nullptr;
        }
        break;
      case TInputEvent::Quit:
        Terminate();
        break;
      default:
        break;
    }
  });
  // Stands outside the guarded block so that canvases bound by a handler are released even if it
  // failed.
  ReleaseCanvases();
}

// Updates the buttons and the hover first, then picks a target: the capturing control for moves
// and releases, or else the control under the pointer. Presses ignore the capture.
void TApplication::MouseInput(const TInputEvent& e) {
  TPoint screen{e.ScreenX, e.ScreenY};
  // Only the modifier keys are taken from the event; held buttons are tracked in FButtons. A press
  // thus reports its own button as down, and a release reports it as up.
  FShift = (FShift & ~(ssShift | ssAlt | ssCtrl)) | (e.Shift & (ssShift | ssAlt | ssCtrl));
  TMouseButton button = e.Button == 1 ? mbRight : e.Button == 2 ? mbMiddle : mbLeft;
  TShiftState buttonFlag = button == mbLeft ? ssLeft : button == mbRight ? ssRight : ssMiddle;
  if (e.Kind == TInputEvent::MouseDown) {
    if (OnMousePress) OnMousePress(e);
    FButtons |= buttonFlag;
  } else if (e.Kind == TInputEvent::MouseUp) {
    FButtons &= ~buttonFlag;
  }
  // X11 gives a release to the window of the press: the platform finds the
  // window under the pointer itself, as it does its own capture.
  TForm* form = FormAtScreen(screen);
  if (e.Kind == TInputEvent::MouseDown && !form) {
    // A press still queued for a window hidden since goes nowhere.
    form = FormOfWindow(e.Window);
    if (form && !form->FVisible) form = nullptr;
  }
  auto toClient = [&](TForm* f) {
    // With the window at (200,100) and a frame of 3, a pointer at (213,123) is at (10,20) in the
    // client area.
    TPoint o = FBackend.WindowPosition(f->FWindow);
    return TPoint{screen.X - o.X - f->FFrame, screen.Y - o.Y - f->FFrame};
  };
  auto local = [&](TControl* c) { return c->ScreenToClient(screen); };

  if (form) UpdateHover(form, toClient(form));
  else SetHover(nullptr);
  if (e.Kind == TInputEvent::MouseMove && OnMouseOver) OnMouseOver(FHover);

  TShiftState shift = (FShift & (ssShift | ssAlt | ssCtrl)) | FButtons;
  switch (e.Kind) {
    case TInputEvent::MouseMove: {
      TControl* target = FCapture ? FCapture : form ? FindControl(form, toClient(form), false) : nullptr;
      if (!target) return;
      TPoint p = local(target);
      target->MouseMove(shift, p.X, p.Y);
      return;
    }
    case TInputEvent::MouseDown: {
      if (!form) return;
      if (form != FActiveForm) ActivateForm(form);
      TControl* target = FindControl(form, toClient(form), false);
      TPoint p = local(target);
      uint64_t now = Now();
      // A double click needs the same control and button, close enough in time and place, and a
      // previous press that was not itself a double. Four quick presses therefore count as single,
      // double, single, double.
      bool dbl = FLastPressControl == target && FLastPressButton == e.Button && !FLastPressWasDouble &&
                 now - FLastPressTime <= kDoubleClickTimeMs && std::abs(screen.X - FLastPressPos.X) <= kDoubleClickDistance &&
                 std::abs(screen.Y - FLastPressPos.Y) <= kDoubleClickDistance &&
                 (target->FControlStyle & csDoubleClicks);
      FLastPressControl = target;
      if (button == mbLeft) FLeftPressControl = target;
      FLastPressButton = e.Button;
      FLastPressTime = now;
      FLastPressPos = screen;
      FLastPressWasDouble = dbl;
      if (button == mbLeft && (target->FControlStyle & csCaptureMouse)) FCapture = target;
      // ControlDestroyed clears this if a handler deletes the target, which is how the lines after
      // a handler know whether target may still be used.
      FDispatchTarget = target;
      if (dbl) {
        // The second press of a pair does not set csClicked, so its release raises no further
        // Click.
        if (button == mbLeft && (target->FControlStyle & csClickEvents)) target->DblClick();
        if (FDispatchTarget) target->MouseDown(button, shift | ssDouble, p.X, p.Y);
      } else {
        if (button == mbLeft) {
          if (target->FControlStyle & csClickEvents)
            target->ChangeControlState(csClicked, 0);
          target->ChangeControlState(csLButtonDown, 0);
        }
        target->MouseDown(button, shift, p.X, p.Y);
      }
      FDispatchTarget = nullptr;
      return;
    }
    case TInputEvent::MouseUp: {
      // The target is read before the capture is dropped, so the capturing control still gets the
      // release that ends its own capture.
      TControl* target = FCapture ? FCapture : form ? FindControl(form, toClient(form), false) : nullptr;
      if (button == mbLeft && FCapture) FCapture = nullptr;
      if (button == mbLeft) {
        // A click takes the press and the release on one control: a release
        // anywhere else ends that press without one.
        if (FLeftPressControl && FLeftPressControl != target)
          FLeftPressControl->ChangeControlState(0, csClicked | csLButtonDown);
        FLeftPressControl = nullptr;
      }
      if (!target) return;
      TPoint p = local(target);
      FDispatchTarget = target;
      if (button == mbLeft) {
        target->ChangeControlState(0, csLButtonDown);
        // csClicked remains from the press. It is cleared whether or not a click follows: a
        // release dragged outside the client area cancels the click.
        if (target->FControlState & csClicked) {
          target->ChangeControlState(0, csClicked);
          // A handler's error is reported here, so the release still reaches
          // the control and it leaves its pressed state.
          if (target->ClientRect().Contains(p.X, p.Y)) Guard([&] { target->Click(); });
        }
      }
      if (FDispatchTarget) target->MouseUp(button, shift, p.X, p.Y);
      if (FDispatchTarget && button == mbRight && OnContextPopup) {
        // The menu of the control, or of the nearest parent that has one.
        for (TControl* c = target; c; c = c->FParent)
          if (c->FPopupMenu) {
            OnContextPopup(c->FPopupMenu, screen);
            break;
          }
      }
      FDispatchTarget = nullptr;
      return;
    }
    default:
      return;
  }
}

void TApplication::UpdateHover(TForm* form, TPoint client) {
  FHoverForm = form;
  // Disabled controls count for the hover, though mouse presses and moves pass them by.
  SetHover(FindControl(form, client, true));
}

void TApplication::SetHover(TControl* c) {
  if (c == FHover) return;
  TControl* old = FHover;
  // FHover changes before either message goes out. If the leave handler destroys the new control
  // or moves the hover, the test below fails and no enter message is sent.
  FHover = c;
  if (!c) FHoverForm = nullptr;
  if (old) old->Perform(CM_MOUSELEAVE);
  if (c && FHover == c) c->Perform(CM_MOUSEENTER);
  UpdateCursor();
  if (OnMouseOver) OnMouseOver(FHover);
}

// The nearest control up the parent chain with a cursor of its own decides, as crDefault means
// inherit. The back end is called only when the handle really changes.
void TApplication::UpdateCursor() {
  TCursor index = crDefault;
  for (TControl* c = FHover; c; c = c->FParent)
    if (c->FCursor != crDefault) {
      index = c->FCursor;
      break;
    }
  TCursorHandle h = Screen ? Screen->Cursors(index == crDefault ? crArrow : index) : 0;
  if (!h) h = FBackend.SystemCursor(crArrow);
  if (h != FShownCursor) {
    FShownCursor = h;
    FBackend.SetCursor(h);
  }
}

// A release goes to the control that took the press. A press is tried as focus movement, then as a
// dialog key, and only then reaches the focused control, or the form if none is focused.
void TApplication::KeyInput(const TInputEvent& e) {
  FShift = (FShift & ~(ssShift | ssAlt | ssCtrl)) | (e.Shift & (ssShift | ssAlt | ssCtrl));
  uint16_t slot = e.Key & 0xFF;
  if (e.Kind == TInputEvent::KeyUp && FKeyTargets[slot]) {
    // A key's release goes to the control that took its press, even when a
    // handler has moved the focus or hidden the window in between, so no
    // control is left waiting for a release that went elsewhere.
    TWinControl* t = FKeyTargets[slot];
    // The slot is emptied before KeyUp runs, so this press is answered by one release only.
    FKeyTargets[slot] = nullptr;
    uint16_t key = e.Key;
    t->KeyUp(key, FShift);
    return;
  }
  TForm* form = FActiveForm ? FActiveForm : FormOfWindow(e.Window);
  if (!form || !form->FVisible) return;
  TShiftState shift = FShift;
  TWinControl* focused = form->FActiveControl;
  uint16_t key = e.Key;
  if (e.Kind == TInputEvent::KeyDown) {
    // Tab is not recorded in FKeyTargets here, so its release goes to whichever control has the
    // focus by then.
    if (key == VK_TAB && !(focused && focused->WantsKey(key)) && !(shift & (ssAlt | ssCtrl))) {
      form->SelectNext(!(shift & ssShift));
      return;
    }
    bool dialogKey = key == VK_RETURN || key == VK_ESCAPE || key == VK_LEFT || key == VK_RIGHT || key == VK_UP ||
                     key == VK_DOWN;
    if (dialogKey && !(focused && focused->WantsKey(key))) {
      TMessage m{CM_DIALOGKEY, key, (shift & ssAlt) ? KF_ALTDOWN_BIT : 0, 0};
      form->WndProc(m);
      if (m.Result != 0) return;
    }
    TWinControl* target = focused ? focused : form;
    // Recorded before KeyDown runs, so that if the handler deletes the control, ControlDestroyed
    // can empty the slot.
    FKeyTargets[slot] = target;
    target->KeyDown(key, shift);
  } else {
    TWinControl* target = focused ? focused : form;
    target->KeyUp(key, shift);
  }
}

// A character typed with Alt, or one the focused control does not want as text, is first offered
// to the form as CM_DIALOGCHAR. Alt characters stop there even if nothing took them; the others go
// on to KeyPress.
void TApplication::CharInput(const TInputEvent& e, bool sysChar) {
  TForm* form = FActiveForm ? FActiveForm : FormOfWindow(e.Window);
  if (!form || !form->FVisible) return;
  TWinControl* focused = form->FActiveControl;
  if (sysChar || !(focused && focused->WantsChars())) {
    // The cast keeps bytes above 127 from becoming negative numbers in the message.
    TMessage m{CM_DIALOGCHAR, static_cast<unsigned char>(e.Code), sysChar ? KF_ALTDOWN_BIT : 0, 0};
    form->WndProc(m);
    if (m.Result != 0 || sysChar) return;
  }
  char ch = e.Code;
  (focused ? focused : static_cast<TWinControl*>(form))->KeyPress(ch);
}

// A null form just leaves no form active. Activating the form that is already active sends
// nothing, so the focused control is not told twice.
void TApplication::ActivateForm(TForm* f) {
  if (FActiveForm == f) return;
  if (FActiveForm) FActiveForm->FActive = false;
  FActiveForm = f;
  if (!f) return;
  f->FActive = true;
  // The focused control learns that it holds the keyboard again.
  f->FocusControlChanged(f->FActiveControl);
}

// Each pointer is tested separately because one control may fill several roles at once, and may
// hold more than one key slot.
void TApplication::ControlDestroyed(TControl* c) {
  if (FHover == c) FHover = nullptr;
  if (FCapture == c) FCapture = nullptr;
  if (FLastPressControl == c) FLastPressControl = nullptr;
  if (FLeftPressControl == c) FLeftPressControl = nullptr;
  if (FDispatchTarget == c) FDispatchTarget = nullptr;
  for (TWinControl*& t : FKeyTargets)
    if (t == c) t = nullptr;
}

// ---- painting ----

TRegion TApplication::ShapeInForm(const TWinControl* c) const {
  // Works in client coordinates of the form, without the frame. The control's own shape and each
  // parent's rectangle cut it down: a child at 80 that is 50 wide, in a parent 100 wide at 0,
  // keeps only 80 to 100.
  TPoint o = c->FormOrigin();
  TRegion r(Bounds(o.X, o.Y, c->FWidth, c->FHeight));
  if (c->FWindowRgn) {
    TRegion shape = *c->FWindowRgn;
    shape.Offset(o.X, o.Y);
    r.Intersect(shape);
  }
  for (const TWinControl* p = c->FParent; p; p = p->FParent) {
    TPoint po = p->FormOrigin();
    r.Intersect(Bounds(po.X, po.Y, p->FWidth, p->FHeight));
  }
  return r;
}

TRegion TApplication::PaintClip(const TWinControl* c) const {
  TRegion clip = ShapeInForm(c);
  // A window never paints over its windowed children, nor over later siblings.
  for (const TControl* child : c->FControls)
    if (child->IsWindowed() && child->FVisible) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(child)));
  // Climbs to the form, because a later sibling of any parent covers this window just as its own
  // later siblings do. Later in FControls means nearer the top.
  for (const TWinControl* w = c; w->FParent; w = w->FParent) {
    const auto& sibs = w->FParent->FControls;
    auto it = std::find(sibs.begin(), sibs.end(), w);
    for (++it; it != sibs.end(); ++it)
      if ((*it)->IsWindowed() && (*it)->FVisible) clip.Subtract(ShapeInForm(static_cast<const TWinControl*>(*it)));
  }
  return clip;
}

TRegion TApplication::DrawableRegion(TForm* f, TControl* c) const {
  // A control without a window draws inside its parent's window, so it takes the parent's clip and
  // is then cut to its own box.
  const TWinControl* w = c->IsWindowed() ? static_cast<const TWinControl*>(c) : c->FParent;
  if (!w) return {};
  TRegion r = PaintClip(w);
  if (!c->IsWindowed()) {
    TPoint o = c->FormOrigin();
    r.Intersect(Bounds(o.X, o.Y, c->FWidth, c->FHeight));
  }
  r.Offset(f->FFrame, f->FFrame);
  return r;
}

// Serves drawing done outside the paint pass, which goes straight into the form's buffer. The
// damage is recorded in FPresent, so the next PaintPending shows it.
void TApplication::BindCanvas(TControlCanvas* canvas, TControl* control) {
  TForm* form = GetParentForm(control);
  if (!form) return;
  form->HandleNeeded();
  TDrawTarget t;
  t.Surface = &form->FBuffer;
  TPoint o = control->FormOrigin();
  t.Origin = {o.X + form->FFrame, o.Y + form->FFrame};
  // A control that is not showing has no pixels on the screen to draw on.
  if (control->Showing()) t.Clip = DrawableRegion(form, control);
  t.Damage = &form->FPresent;
  canvas->SetTarget(t);
  FBoundCanvases.push_back(canvas);
}

// ReleaseCanvases would otherwise call ClearTarget on a canvas that is gone.
void TApplication::CanvasDestroyed(TControlCanvas* canvas) {
  FBoundCanvases.erase(std::remove(FBoundCanvases.begin(), FBoundCanvases.end(), canvas), FBoundCanvases.end());
}

// The clip is worked out once, at binding, and goes stale when controls move or hide. Releasing
// after each event or tick limits how long it is used.
void TApplication::ReleaseCanvases() {
  for (TControlCanvas* c : FBoundCanvases) c->ClearTarget();
  FBoundCanvases.clear();
}

// Moves the invalid area from control to form coordinates, clips it there, then moves it to the
// buffer. The background comes first, then the control, then its graphic children on top in list
// order.
void TApplication::PaintWinControl(TForm* f, TWinControl* c) {
  if (c->FUpdateRgn.IsEmpty() || !c->FHandleAllocated) return;
  if (!c->Showing()) return;
  TRegion rgn = c->FUpdateRgn;
  TPoint o = c->FormOrigin();
  rgn.Offset(o.X, o.Y);
  rgn.Intersect(PaintClip(c));
  rgn.Offset(f->FFrame, f->FFrame);
  // The window keeps the size it was made with: nothing is painted beyond its pixels.
  rgn.Intersect(TRect{0, 0, f->FBuffer.Width, f->FBuffer.Height});
  bool erase = c->FEraseNeeded && !(c->FControlStyle & csOpaque);
  // Cleared before painting, so an invalidation made by a paint handler is kept for a later pass.
  c->FUpdateRgn.Clear();
  c->FEraseNeeded = false;
  if (rgn.IsEmpty()) return;
  ReleaseCanvases();
  if (erase) {
    TPixel bg = ColorToPixel(c->FColor);
    // Right and Bottom lie just outside the rectangle, so both loops stop before them.
    for (const TRect& r : rgn.Rects())
      for (int32_t y = r.Top; y < r.Bottom; ++y) std::fill(f->FBuffer.Row(y) + r.Left, f->FBuffer.Row(y) + r.Right, bg);
  }
  TPoint device{o.X + f->FFrame, o.Y + f->FFrame};
  auto bind = [&](TCanvas& canvas, TPoint origin, const TRegion& clip) {
    TDrawTarget t;
    t.Surface = &f->FBuffer;
    t.Origin = origin;
    t.Clip = clip;
    // The whole painted region is added to FPresent at the end, so single drawing calls need not
    // record damage.
    t.Damage = nullptr;
    canvas.SetTarget(t);
  };
  if (auto* cc = dynamic_cast<TCustomControl*>(c)) {
    bind(cc->Canvas(), device, rgn);
    Guard([&] { cc->PaintWindow(); });
    cc->Canvas().ClearTarget();
  } else {
    Guard([&] { c->PaintWindow(); });
  }
  for (TControl* child : c->FControls) {
    if (child->IsWindowed() || !child->FVisible) continue;
    // The cast relies on every control without a window being a TGraphicControl.
    auto* g = static_cast<TGraphicControl*>(child);
    TRect box = Bounds(device.X + g->FLeft, device.Y + g->FTop, g->FWidth, g->FHeight);
    TRegion clip = rgn;
    clip.Intersect(box);
    if (clip.IsEmpty()) continue;
    bind(g->Canvas(), {box.Left, box.Top}, clip);
    Guard([&] { g->Paint(); });
    g->Canvas().ClearTarget();
  }
  for (const TRect& r : rgn.Rects()) f->FPresent.Add(r);
}

void TApplication::PaintForm(TForm* f) {
  if (!f->FHandleAllocated) return;
  // Lists each window ahead of its children. Since PaintClip cuts visible child windows out of
  // their parents, no window erases another's pixels.
  std::vector<TWinControl*> all{f};
  for (size_t i = 0; i < all.size(); ++i)
    for (TControl* c : all[i]->FControls)
      if (c->IsWindowed()) all.push_back(static_cast<TWinControl*>(c));
  for (TWinControl* w : all) PaintWinControl(f, w);
}

void TApplication::PaintPending() {
  // Goes by index and reads the size each time, as paint handlers may add forms to the list.
  for (size_t i = 0; i < FForms.size(); ++i) {
    TForm* f = FForms[i];
    if (!f->FVisible || !f->FWindow) continue;
    PaintForm(f);
    if (!f->FPresent.IsEmpty()) {
      FBackend.Present(f->FWindow, f->FBuffer, f->FPresent);
      f->FPresent.Clear();
    }
  }
}

}  // namespace plat
