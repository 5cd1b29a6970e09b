// Win32 display back end: windows, input translation, presenting, cursors, clipboard, the shell.
#include "platform/drivers/win32/win32_backend.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/errors.h"
#include "platform/core/scale.h"
#include "platform/drivers/win32/wide.h"

// Last, so that its macros (CreateWindow, DT_*, VK_*) cannot rewrite the platform's names.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <windowsx.h>
#undef CreateWindow

#include "platform/drivers/win32/access_msaa.h"
#include "platform/drivers/win32/dpi.h"

namespace {

using plat::TInputEvent;
using plat::TPoint;
using plat::TWindowId;

const wchar_t kWindowClass[] = L"Mirandelle";
// The size of the program's cursor pictures at 96 dpi; its resource also
// holds them at two and three times that.
constexpr int kArtSize = 32;

uint32_t ShiftNow() {
  uint32_t s = 0;
  if (GetKeyState(VK_SHIFT) < 0) s |= plat::ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s |= plat::ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s |= plat::ssAlt;
  return s;
}

class TWin32Backend : public plat::TBackend {
 public:
  TWin32Backend() {
    FInstance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = FInstance;
    // The program's icon resource, with its 16- and 256-colour images, for
    // every window; small sizes are made from it.
    wc.hIcon = LoadIconW(FInstance, L"MAINICON");
    wc.hIconSm = static_cast<HICON>(LoadImageW(FInstance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc)) throw plat::EPlatformError("Ne peut créer les fenêtres du programme");
    FCursor = reinterpret_cast<plat::TCursorHandle>(wc.hCursor);
    // The player's MIRANDELLE_SCALE holds every window at one scale; without
    // it each window follows the DPI of its screen.
    if (auto player = plat::PlayerScale()) FForcedScale = *player;
    // Panels and menus in the user's colours, read as they are drawn (High Contrast too).
    plat::SetSystemColorSource([](uint32_t index) -> uint32_t {
      const COLORREF c = GetSysColor(int(index));
      return plat::RGBPixel(GetRValue(c), GetGValue(c), GetBValue(c));
    });
    // The clipboard needs an owner window; a message-only one does.
    FClipboardOwner = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, FInstance, this);
    FAccessHost.Queue = [this](const TInputEvent& e) { FQueue.push_back(e); };
    FAccessHost.Serve = [this](DWORD ms) { Serve(ms); };
  }

  ~TWin32Backend() override {
    plat::SetSystemColorSource(nullptr);
    for (auto& [id, w] : FWindows) {
      w.Access.reset();  // readers let go while COM still runs
      ::DestroyWindow(w.Handle);
    }
    if (FClipboardOwner) ::DestroyWindow(FClipboardOwner);
    for (HCURSOR c : FOwnCursors) ::DestroyCursor(c);
    for (auto& [handle, family] : FResourceCursors)
      for (auto& [scale, c] : family.Sizes) ::DestroyCursor(c);
    for (auto& [size, icon] : FIcons) DestroyIcon(icon);
    UnregisterClassW(kWindowClass, FInstance);
    if (FComStarted) CoUninitialize();
  }

  uint64_t NowMs() override { return GetTickCount64(); }

  // The scale at the system's DPI (the main screen's when the player logged
  // on) on the main screen, where a window opens unless placed elsewhere.
  int32_t DisplayScale() override { return ScaleAt(plat::SystemDpi(), plat::WorkAreaAt({0, 0})); }

  bool PollEvent(TInputEvent& e) override {
    MSG msg;
    // After a reader's first request nothing more is served until the program
    // has described its windows: the reader's next call finds them.
    while (FQueue.empty() && !FDescribeDue && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
    if (FQueue.empty()) return false;
    e = FQueue.front();
    FQueue.pop_front();
    return true;
  }

  // Sleeps in the system until a message comes or the time is up: no timer
  // of the system's ticks while the program waits.
  bool WaitEvent(TInputEvent& e, int64_t timeoutMs) override {
    uint64_t start = NowMs();
    for (;;) {
      if (PollEvent(e)) return true;
      if (FDescribeDue) {
        // The program describes its windows once this returns; waiting again
        // means it had none to describe.
        if (!FWoken) {
          FWoken = true;
          return false;
        }
        FDescribeDue = FWoken = false;
        continue;
      }
      DWORD wait = INFINITE;
      if (timeoutMs >= 0) {
        uint64_t spent = NowMs() - start;
        if (spent >= uint64_t(timeoutMs)) return false;
        wait = DWORD(uint64_t(timeoutMs) - spent);
      }
      if (MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) return false;
    }
  }

  TWindowId CreateWindow(const plat::TWindowParams& p) override {
    DWORD style = WS_POPUP, ex = 0;
    if (p.Kind != plat::TWindowKind::Normal) {
      // Menus and hints: above the others, never in the taskbar, never taking the activation.
      ex = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    } else if (p.Decorated) {
      // A caption whose menu moves and closes, and minimises or maximises only
      // when the form offers it; never sizing: forms keep their size.
      style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (p.MinimizeBox ? WS_MINIMIZEBOX : 0) |
              (p.MaximizeBox ? WS_MAXIMIZEBOX : 0);
      ex = p.MinimizeBox || p.MaximizeBox ? 0 : WS_EX_DLGMODALFRAME;
    }
    // The frame is the desktop's at the system's DPI; a window that opens on a
    // screen of another DPI is fitted to it once made.
    RECT r{0, 0, p.Width, p.Height};
    plat::AdjustFrameForDpi(r, style, ex, plat::SystemDpi());
    int x = p.X + r.left, y = p.Y + r.top;
    if (p.Centered) {
      const plat::TRect area = WorkAreaOf(MonitorOfProgram());
      const RECT work{area.Left, area.Top, area.Right, area.Bottom};
      x = work.left + (work.right - work.left - (r.right - r.left)) / 2;
      y = work.top + (work.bottom - work.top - (r.bottom - r.top)) / 2;
    }
    TWindowId id = FNextId++;
    FCreating = id;
    HWND h = CreateWindowExW(ex, kWindowClass, TaskbarTitle(p).c_str(), style, x, y, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, FInstance, this);
    DWORD error = GetLastError();
    FCreating = 0;
    // The system's code says why, for the report of a failure seen once and not again.
    if (!h) throw plat::EPlatformError("Ne peut créer la fenêtre \"" + p.Title + "\" (erreur " + std::to_string(error) + ")");
    if (style & WS_SYSMENU) {
      HMENU menu = GetSystemMenu(h, FALSE);
      DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
      if (!p.MinimizeBox) DeleteMenu(menu, SC_MINIMIZE, MF_BYCOMMAND);
      if (!p.MaximizeBox) DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
      if (!p.MinimizeBox && !p.MaximizeBox) DeleteMenu(menu, SC_RESTORE, MF_BYCOMMAND);
    }
    const int32_t scale = std::max(1, p.Scale);
    FWindows[id] = {h, p.Kind, nullptr, false, scale, p.Width / scale, p.Height / scale, style, ex};
    FIds[h] = id;
    FollowDpi(h, plat::WindowDpi(h), nullptr);
    return id;
  }

  void DestroyWindow(TWindowId id) override {
    auto it = FWindows.find(id);
    if (it == FWindows.end()) return;
    HWND h = it->second.Handle;
    FWindows.erase(it);  // its readers' object first, while the window is still there
    FIds.erase(h);
    ::DestroyWindow(h);
  }

  void ShowWindow(TWindowId id, bool visible) override {
    TWindow* w = Find(id);
    if (!w) return;
    if (!visible) {
      if (GetCapture() == w->Handle) ReleaseCapture();
      ::ShowWindow(w->Handle, SW_HIDE);
    } else if (w->Kind == plat::TWindowKind::Normal) {
      ::ShowWindow(w->Handle, SW_SHOW);
      SetForegroundWindow(w->Handle);
    } else {
      SetWindowPos(w->Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (w->Access) w->Access->Shown(visible);
  }

  void SetWindowTitle(TWindowId id, std::string_view title) override {
    if (TWindow* w = Find(id)) SetWindowTextW(w->Handle, plat::ToWide(title).c_str());
  }

  // The program's icon resource serves every window, in the size for its DPI
  // (FollowDpi); the picture given is for systems without such resources.
  void SetWindowIcon(TWindowId, const plat::TSurface&, plat::TPixel) override {}

  TPoint WindowPosition(TWindowId id) override {
    POINT p{0, 0};
    if (TWindow* w = Find(id)) ClientToScreen(w->Handle, &p);
    return {p.x, p.y};
  }

  bool Present(TWindowId id, const plat::TSurface& pixels, const plat::TRegion& rects) override {
    TWindow* w = Find(id);
    if (!w) return true;
    w->Pixels = &pixels;
    HDC dc = GetDC(w->Handle);
    for (const plat::TRect& r : rects.Rects()) Blit(dc, pixels, r);
    ReleaseDC(w->Handle, dc);
    return true;
  }

  // The player's setting for animations in windows (Windows 7's "Animate
  // controls and elements inside windows"), or MIRANDELLE_REDUCED_MOTION.
  bool ReducedMotion() override {
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0) && !animate) return true;
    return plat::PlayerAsksLessMotion();
  }

  plat::TCursorHandle SystemCursor(plat::TStandardCursor kind) override {
    // No cursor at all is not one of the system's: the arrow stands for it.
    static const wchar_t* const kIds[plat::kStandardCursorCount] = {IDC_ARROW, IDC_HAND,  IDC_IBEAM,
                                                                     IDC_CROSS, IDC_WAIT, IDC_ARROW};
    return reinterpret_cast<plat::TCursorHandle>(LoadCursorW(nullptr, kIds[size_t(kind)]));
  }

  // A cursor resource holds the picture for each scale: the platform gets
  // one handle, and each window shows the size for its own scale.
  plat::TCursorHandle ResourceCursor(std::string_view name) override {
    std::wstring wide = plat::ToWide(name);
    HCURSOR one = LoadCursorAt(wide, kArtSize);
    if (!one) return 0;
    auto handle = reinterpret_cast<plat::TCursorHandle>(one);
    FResourceCursors[handle] = {wide, {{kArtSize, one}}};
    return handle;
  }

  // A two-colour cursor from its picture, at the system's cursor size: the
  // AND mask keeps the screen where the picture is clear (the complement of
  // its shape), the XOR mask paints white (its shape less the black).
  plat::TCursorHandle CreateCursor(const plat::TCursorImage& img) override {
    const plat::TCursorPlanes p =
        plat::CursorPlanes(img, GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR), 2);
    std::vector<BYTE> andMask(p.Shape.size()), xorMask(p.Shape.size());
    for (size_t i = 0; i < p.Shape.size(); ++i) {
      andMask[i] = BYTE(~p.Shape[i]);
      xorMask[i] = BYTE(p.Shape[i] & ~p.Black[i]);
    }
    HCURSOR c = ::CreateCursor(FInstance, img.HotX, img.HotY, p.Width, p.Height, andMask.data(), xorMask.data());
    if (c) FOwnCursors.insert(c);
    return reinterpret_cast<plat::TCursorHandle>(c);
  }

  void DestroyCursor(plat::TCursorHandle cursor) override {
    // System cursors are shared: only the ones made or loaded here are freed.
    auto c = reinterpret_cast<HCURSOR>(cursor);
    if (FOwnCursors.erase(c)) ::DestroyCursor(c);
    if (auto it = FResourceCursors.find(cursor); it != FResourceCursors.end()) {
      for (auto& [scale, shown] : it->second.Sizes) ::DestroyCursor(shown);
      FResourceCursors.erase(it);
    }
  }

  void SetCursor(plat::TCursorHandle cursor) override {
    if (!cursor) return;
    FCursor = cursor;
    POINT p{0, 0};
    GetCursorPos(&p);
    HWND under = GetCapture() ? GetCapture() : WindowFromPoint(p);
    ::SetCursor(Shown(FCursor, CursorSize(under)));
  }

  // Unicode text, and the same in code page 1252 for programs that read only
  // that. The old content stays unless the clipboard is ours to change.
  bool SetClipboardText(std::string_view text) override {
    std::wstring wide = plat::ToWide(text);
    HGLOBAL unicode = Global(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    int n = WideCharToMultiByte(1252, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string ansi(size_t(std::max(n, 1)), '\0');
    WideCharToMultiByte(1252, 0, wide.c_str(), -1, ansi.data(), n, nullptr, nullptr);
    HGLOBAL narrow = Global(ansi.c_str(), ansi.size());
    bool opened = false;
    // Another program may hold the clipboard for a moment.
    for (int attempt = 0; attempt < 3 && unicode && narrow && !(opened = OpenClipboard(FClipboardOwner)); ++attempt)
      Sleep(10);
    bool done = opened && EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, unicode);
    if (done) unicode = nullptr;
    if (done && SetClipboardData(CF_TEXT, narrow)) narrow = nullptr;
    if (opened) CloseClipboard();
    if (unicode) GlobalFree(unicode);
    if (narrow) GlobalFree(narrow);
    return done;
  }

  void ShowMessageBox(std::string_view title, std::string_view text) override {
    HWND owner = GetActiveWindow();
    MessageBoxW(owner, plat::ToWide(text).c_str(), plat::ToWide(title).c_str(), MB_OK | MB_ICONERROR);
  }

  // The shell's "open", with the address as one string: no command line is
  // made of it.
  bool OpenDocument(std::string_view target) override {
    StartCom();
    // The shell's own error box stays away: the platform reports a failure itself.
    std::wstring file = plat::ToWide(target);
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"open";
    run.lpFile = file.c_str();
    run.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&run) != FALSE;
  }

  // Nothing is described until a reader first asks for a window's objects:
  // a player without one pays nothing.
  bool WantsAccessibility() override { return FAccessWanted; }

  void AccessibleChanged(TWindowId id, const std::vector<plat::TAccessNode>& nodes,
                         const std::vector<uint32_t>& changed, const std::vector<uint32_t>& removed,
                         uint32_t focus) override {
    FDescribeDue = FWoken = false;
    if (TWindow* w = Find(id)) AccessOf(id, *w).Update(nodes, changed, removed, focus);
  }

  void Announce(TWindowId id, std::string_view text) override {
    if (TWindow* w = Find(id)) AccessOf(id, *w).Announce(text);
  }

  uint32_t DoubleClickTimeMs() override { return GetDoubleClickTime(); }

  TPoint GlobalMouse() override {
    POINT p{0, 0};
    GetCursorPos(&p);
    return {p.x, p.y};
  }

  TPoint ScreenSize() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

  plat::TRect WorkArea(TPoint at) override {
    return WorkAreaOf(MonitorFromPoint(POINT{at.X, at.Y}, MONITOR_DEFAULTTONEAREST));
  }

 private:
  struct TWindow {
    HWND Handle = nullptr;
    plat::TWindowKind Kind = plat::TWindowKind::Normal;
    const plat::TSurface* Pixels = nullptr;  // the form's buffer, as last presented
    bool TrackingLeave = false;
    int32_t Scale = 1;                        // device pixels per logical pixel of the form
    int32_t LogicalWidth = 0, LogicalHeight = 0;  // the client area, in logical pixels
    DWORD Style = 0, ExStyle = 0;
    UINT Dpi = 96;                            // of its screen, as last told
    std::unique_ptr<plat::TMsaaWindow> Access;  // what readers see of it, once one asked
  };

  // One cursor resource, loaded in each size it is shown at.
  struct TCursorFamily {
    std::wstring Name;
    std::map<int, HCURSOR> Sizes;  // by width in pixels
  };

  plat::TMsaaWindow& AccessOf(TWindowId id, TWindow& w) {
    if (!w.Access)
      w.Access = std::make_unique<plat::TMsaaWindow>(w.Handle, id, FAccessHost, w.Kind != plat::TWindowKind::Normal);
    return *w.Access;
  }

  // COM in this thread's apartment, once: the shell's opener and readers' calls need it.
  void StartCom() {
    if (!FComStarted)
      FComStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  }

  void Dispatch(const MSG& msg) {
    if (msg.message == WM_QUIT) Queue(TInputEvent::Quit, nullptr);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  // Serves what comes for up to ms (readers' calls among it) while the program
  // waits for a reader; input is queued for the program as ever.
  void Serve(DWORD ms) {
    MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) Dispatch(msg);
  }

  // A reader asks for a window's objects: from the first request on the
  // program describes its windows, at once.
  LRESULT AnswerReader(HWND h, WPARAM wp, LPARAM lp) {
    auto it = FIds.find(h);
    TWindow* w = it == FIds.end() ? nullptr : Find(it->second);
    if (!w) return DefWindowProcW(h, WM_GETOBJECT, wp, lp);
    if (!FAccessWanted) FAccessWanted = FDescribeDue = true;
    StartCom();
    return AccessOf(it->second, *w).Answer(wp);
  }

  TWindow* Find(TWindowId id) {
    auto it = FWindows.find(id);
    return it == FWindows.end() ? nullptr : &it->second;
  }

  TWindowId IdOf(HWND h) const {
    auto it = FIds.find(h);
    return it == FIds.end() ? FCreating : it->second;
  }

  // A window without a caption bar still has its entry in the taskbar and in
  // Alt+Tab: one without a title of its own takes the program's other window's.
  std::wstring TaskbarTitle(const plat::TWindowParams& p) const {
    std::wstring title = plat::ToWide(p.Title);
    if (!title.empty() || p.Kind != plat::TWindowKind::Normal) return title;
    for (const auto& [id, w] : FWindows) {
      wchar_t text[256];
      if (w.Kind == plat::TWindowKind::Normal && GetWindowTextW(w.Handle, text, 256) > 0) return text;
    }
    return title;
  }

  static plat::TRect WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  }

  // A window centred by the program (the end window) opens on the monitor of
  // the program's window that has the keyboard, or of one it shows, or else
  // on the main monitor.
  HMONITOR MonitorOfProgram() {
    HWND active = GetActiveWindow();
    if (!FIds.count(active)) active = nullptr;
    for (auto it = FWindows.begin(); !active && it != FWindows.end(); ++it)
      if (it->second.Kind == plat::TWindowKind::Normal && IsWindowVisible(it->second.Handle)) active = it->second.Handle;
    return active ? MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST)
                  : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  }

  // The scale for a window's DPI, and the window sized for it: its client
  // area the form's logical size times the scale, its frame the desktop's at
  // that DPI, placed where Windows suggests (when it does) or where it is.
  // A new scale reaches the platform as a WindowScale event, and the form
  // draws itself anew at it.
  void FollowDpi(HWND h, UINT dpi, const RECT* suggested) {
    TWindow* w = Find(IdOf(h));
    if (!w) return;
    w->Dpi = dpi;
    const RECT work = suggested ? plat::WorkAreaAt({(suggested->left + suggested->right) / 2,
                                                    (suggested->top + suggested->bottom) / 2})
                                : plat::WorkAreaOf(h);
    const int32_t scale = ScaleAt(dpi, work);
    SIZE size = OuterSize(*w, dpi, work);
    RECT now{};
    GetWindowRect(h, &now);
    const RECT& at = suggested ? *suggested : now;
    if (suggested || now.right - now.left != size.cx || now.bottom - now.top != size.cy)
      SetWindowPos(h, nullptr, at.left, at.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Where the desktop's frame is not the one it gives for that DPI, the
    // client area is made right from the frame the window has.
    RECT client{};
    GetClientRect(h, &client);
    const int dx = w->LogicalWidth * scale - client.right, dy = w->LogicalHeight * scale - client.bottom;
    if (dx || dy)
      SetWindowPos(h, nullptr, 0, 0, size.cx + dx, size.cy + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (w->Kind == plat::TWindowKind::Normal) SetIcons(h, dpi);
    if (scale == w->Scale) return;
    w->Scale = scale;
    TInputEvent e;
    e.Kind = TInputEvent::WindowScale;
    e.Window = IdOf(h);
    e.Scale = scale;
    FQueue.push_back(e);
  }

  // The scale at a DPI on the screen with that work area.
  int32_t ScaleAt(UINT dpi, const RECT& work) const {
    return FForcedScale ? FForcedScale : plat::ScaleForScreen(dpi, work);
  }

  // The whole window at a DPI: the client area at the scale for it, in the desktop's frame for it.
  SIZE OuterSize(const TWindow& w, UINT dpi, const RECT& work) const {
    const int32_t scale = ScaleAt(dpi, work);
    RECT r{0, 0, w.LogicalWidth * scale, w.LogicalHeight * scale};
    plat::AdjustFrameForDpi(r, w.Style, w.ExStyle, dpi);
    return {r.right - r.left, r.bottom - r.top};
  }

  // Windows asks, before a move to a screen of another DPI, what size the
  // window will take there, so that the place it suggests fits it.
  bool SizeAtDpi(HWND h, UINT dpi, SIZE* size) {
    const TWindow* w = Find(IdOf(h));
    if (!w || !size) return false;
    // The window is mostly on the screen it goes to when Windows asks.
    *size = OuterSize(*w, dpi, plat::WorkAreaOf(h));
    return true;
  }

  // The program's icon in the sizes the desktop shows at the window's DPI.
  void SetIcons(HWND h, UINT dpi) {
    if (HICON large = Icon(plat::MetricForDpi(SM_CXICON, dpi)))
      SendMessageW(h, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    if (HICON little = Icon(plat::MetricForDpi(SM_CXSMICON, dpi)))
      SendMessageW(h, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
  }

  HICON Icon(int size) {
    HICON& icon = FIcons[size];
    if (!icon) icon = static_cast<HICON>(LoadImageW(FInstance, L"MAINICON", IMAGE_ICON, size, size, 0));
    return icon;
  }

  HCURSOR LoadCursorAt(const std::wstring& name, int size) {
    return static_cast<HCURSOR>(LoadImageW(FInstance, name.c_str(), IMAGE_CURSOR, size, size, 0));
  }

  // The size of cursors in a window: Windows' for the player's pointer
  // setting at the window's DPI, or at the DPI that the player's
  // MIRANDELLE_SCALE stands for.
  int CursorSize(HWND h) {
    auto it = FIds.find(h);
    const TWindow* w = it == FIds.end() ? nullptr : Find(it->second);
    const UINT dpi = FForcedScale ? UINT(96 * FForcedScale) : w ? w->Dpi : plat::SystemDpi();
    return plat::MetricForDpi(SM_CXCURSOR, dpi);
  }

  // What shows for a cursor of the platform's in a window whose cursors are that size.
  HCURSOR Shown(plat::TCursorHandle cursor, int size) {
    auto it = FResourceCursors.find(cursor);
    if (it == FResourceCursors.end()) return reinterpret_cast<HCURSOR>(cursor);
    HCURSOR& sized = it->second.Sizes[size];
    if (!sized) sized = LoadCursorAt(it->second.Name, size);
    return sized ? sized : it->second.Sizes[kArtSize];
  }

  static HGLOBAL Global(const void* data, size_t size) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!g) return nullptr;
    std::memcpy(GlobalLock(g), data, size);
    GlobalUnlock(g);
    return g;
  }

  // Sends one rectangle of the form's pixels to the window. A top-down 32-bit
  // DIB has the surface's own layout, so the rows go as they are.
  static void Blit(HDC dc, const plat::TSurface& pixels, const plat::TRect& r0) {
    plat::TRect r = r0.Intersect({0, 0, pixels.Width, pixels.Height});
    if (r.IsEmpty()) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = pixels.Stride();
    bi.bmiHeader.biHeight = -r.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.Left, r.Top, DWORD(r.Width()), DWORD(r.Height()), r.Left, 0, 0, UINT(r.Height()),
                      pixels.Row(r.Top), &bi, DIB_RGB_COLORS);
  }

  void Queue(TInputEvent::TKind kind, HWND h) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = h ? IdOf(h) : 0;
    FQueue.push_back(e);
  }

  // The pointer in screen pixels, where the platform wants it; client points
  // may lie outside the window while it holds the capture.
  void Mouse(TInputEvent::TKind kind, HWND h, LPARAM lp, uint8_t button) {
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    TInputEvent e;
    e.X = p.x;
    e.Y = p.y;
    ClientToScreen(h, &p);
    e.Kind = kind;
    e.Window = IdOf(h);
    e.ScreenX = p.x;
    e.ScreenY = p.y;
    e.Button = button;
    e.Shift = ShiftNow();
    FQueue.push_back(e);
  }

  void Key(TInputEvent::TKind kind, HWND h, WPARAM wp, LPARAM lp) {
    TInputEvent e;
    e.Kind = kind;
    e.Window = IdOf(h);
    e.Key = uint16_t(wp & 0xFF);  // the platform's key codes are Windows' own
    e.Repeat = kind == TInputEvent::KeyDown && (lp & (1 << 30)) != 0;
    e.Shift = ShiftNow();
    FQueue.push_back(e);
  }

  // Typed characters reach the controls as Latin-1, without the control
  // characters that other systems send as keys only. With Alt, a letter or
  // digit is an accelerator, taken in lower case as the key gives it.
  void Char(HWND h, WPARAM wp, bool sys) {
    if (wp < 0x20 || wp == 0x7F || wp > 0xFF) return;
    char c = char(wp);
    if (sys) {
      if (!std::isalnum(static_cast<unsigned char>(c)) || (wp & 0x80)) return;
      c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    TInputEvent e;
    e.Kind = sys ? TInputEvent::SysChar : TInputEvent::Char;
    e.Window = sys ? 0 : IdOf(h);
    e.Code = c;
    e.Shift = sys ? uint32_t(plat::ssAlt) : 0;
    FQueue.push_back(e);
  }

  void Paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    auto it = FIds.find(h);
    const TWindow* w = it == FIds.end() ? nullptr : Find(it->second);
    if (w && w->Pixels)
      Blit(dc, *w->Pixels, {ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
    EndPaint(h, &ps);
  }

  plat::TWindowKind KindOf(HWND h) {
    auto it = FIds.find(h);
    const TWindow* w = it == FIds.end() ? nullptr : Find(it->second);
    return w ? w->Kind : plat::TWindowKind::Normal;
  }

  LRESULT Handle(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_PAINT: Paint(h); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_MOUSEMOVE:
        TrackLeave(h);
        Mouse(TInputEvent::MouseMove, h, lp, 0);
        return 0;
      case WM_MOUSELEAVE:
        if (TWindow* w = Find(IdOf(h))) w->TrackingLeave = false;
        Queue(TInputEvent::WindowLeave, h);
        return 0;
      case WM_LBUTTONDOWN:
        // As X does with a press: the moves and the release come here wherever they happen.
        FPressWindow = h;
        SetCapture(h);
        Mouse(TInputEvent::MouseDown, h, lp, 0);
        return 0;
      case WM_LBUTTONUP:
        FPressWindow = nullptr;
        Mouse(TInputEvent::MouseUp, h, lp, 0);
        if (GetCapture() == h) ReleaseCapture();
        return 0;
      case WM_RBUTTONDOWN: Mouse(TInputEvent::MouseDown, h, lp, 1); return 0;
      case WM_RBUTTONUP: Mouse(TInputEvent::MouseUp, h, lp, 1); return 0;
      case WM_MBUTTONDOWN: Mouse(TInputEvent::MouseDown, h, lp, 2); return 0;
      case WM_MBUTTONUP: Mouse(TInputEvent::MouseUp, h, lp, 2); return 0;
      case WM_SETCURSOR:
        if (LOWORD(lp) != HTCLIENT) break;
        ::SetCursor(Shown(FCursor, CursorSize(h)));
        return TRUE;
      case WM_GETDPISCALEDSIZE: return SizeAtDpi(h, UINT(wp), reinterpret_cast<SIZE*>(lp));
      case WM_DPICHANGED:
        FollowDpi(h, HIWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
      case WM_NCHITTEST:
        // The pointer acts on what lies beneath a hint.
        if (KindOf(h) == plat::TWindowKind::Tooltip) return HTTRANSPARENT;
        break;
      case WM_MOUSEACTIVATE:
        if (KindOf(h) != plat::TWindowKind::Normal) return MA_NOACTIVATE;
        break;
      case WM_KEYDOWN: Key(TInputEvent::KeyDown, h, wp, lp); return 0;
      case WM_KEYUP: Key(TInputEvent::KeyUp, h, wp, lp); return 0;
      case WM_SYSKEYDOWN:
        Key(TInputEvent::KeyDown, h, wp, lp);
        // Alt+F4 closes as everywhere on Windows; no other key opens the menu mode.
        if (wp == VK_F4) break;
        return 0;
      case WM_SYSKEYUP: Key(TInputEvent::KeyUp, h, wp, lp); return 0;
      case WM_CHAR: Char(h, wp, false); return 0;
      case WM_SYSCHAR:
        Char(h, wp, true);
        if (wp == ' ') break;  // Alt+Space: the window's menu
        return 0;
      case WM_SETFOCUS:
        Queue(TInputEvent::WindowFocus, h);
        if (TWindow* w = Find(IdOf(h)); w && w->Access) w->Access->TookKeyboard();
        return 0;
      case WM_GETOBJECT:
        // The object id comes as a DWORD: sign-extend it to compare on x64.
        if (LONG(DWORD(lp)) == OBJID_CLIENT) return AnswerReader(h, wp, lp);
        break;
      case WM_KILLFOCUS:
        Queue(TInputEvent::WindowBlur, h);
        // The keys held go up where the platform cannot hear them.
        if (!FIds.count(reinterpret_cast<HWND>(wp))) Queue(TInputEvent::KeysReleased, nullptr);
        return 0;
      case WM_CAPTURECHANGED:
        if (h == FPressWindow) LosePress();
        break;
      case WM_CANCELMODE:
        // A dialog or a menu of the system's is coming: presses and pop-ups end.
        LosePress();
        CancelPopups();
        break;
      case WM_ACTIVATEAPP:
        // Every window of the program hears it: the program's pop-ups and keys end once.
        if (!wp && FAppActive) {
          Queue(TInputEvent::KeysReleased, nullptr);
          CancelPopups();
        }
        FAppActive = wp != 0;
        break;
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_NCMBUTTONDOWN:
      case WM_ENTERSIZEMOVE:
      case WM_ENTERMENULOOP:
        CancelPopups();
        break;
      case WM_SYSCOLORCHANGE:
        // Every top-level window hears it: the platform repaints once.
        if (h == FirstWindow()) Queue(TInputEvent::ColorsChanged, nullptr);
        break;
      case WM_MOVING:
        if (HidePopups()) Queue(TInputEvent::CancelPopups, nullptr);
        break;
      case WM_CLOSE: Queue(TInputEvent::WindowClose, h); return 0;
      default: break;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  HWND FirstWindow() const { return FWindows.empty() ? nullptr : FWindows.begin()->second.Handle; }

  // The press under way ends without its release: the system took the pointer.
  void LosePress() {
    HWND h = FPressWindow;
    FPressWindow = nullptr;
    if (h) Queue(TInputEvent::CaptureLost, h);
  }

  // The system's own move or menu loop runs before the platform hears of it:
  // menus and hints are hidden here at once, and the platform closes them after.
  void CancelPopups() {
    HidePopups();
    Queue(TInputEvent::CancelPopups, nullptr);
  }

  bool HidePopups() {
    bool any = false;
    for (auto& [id, w] : FWindows)
      if (w.Kind != plat::TWindowKind::Normal && IsWindowVisible(w.Handle)) {
        ::ShowWindow(w.Handle, SW_HIDE);
        any = true;
      }
    return any;
  }

  void TrackLeave(HWND h) {
    TWindow* w = Find(IdOf(h));
    if (!w || w->TrackingLeave) return;
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, h, 0};
    w->TrackingLeave = TrackMouseEvent(&t) != FALSE;
  }

  static LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TWin32Backend*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    return self ? self->Handle(h, msg, wp, lp) : DefWindowProcW(h, msg, wp, lp);
  }

  HINSTANCE FInstance = nullptr;
  HWND FClipboardOwner = nullptr;
  plat::TCursorHandle FCursor = 0;
  int32_t FForcedScale = 0;  // the player's MIRANDELLE_SCALE, 0 when not set
  bool FComStarted = false;
  plat::TMsaaHost FAccessHost;
  bool FAccessWanted = false;  // a reader asked for a window's objects
  bool FDescribeDue = false;   // ... for the first time: the program describes them before serving more
  bool FWoken = false;         // ... and the wait returned for it
  HWND FPressWindow = nullptr;  // the window that holds the pointer for a left press, until its release
  bool FAppActive = true;
  TWindowId FNextId = 1;
  TWindowId FCreating = 0;  // the window being made, before CreateWindowExW returns its handle
  std::map<TWindowId, TWindow> FWindows;
  std::map<HWND, TWindowId> FIds;
  std::set<HCURSOR> FOwnCursors;
  std::map<plat::TCursorHandle, TCursorFamily> FResourceCursors;  // by the handle the platform holds
  std::map<int, HICON> FIcons;  // the program's icon by size
  std::deque<TInputEvent> FQueue;
};

}  // namespace

namespace plat {

std::unique_ptr<TBackend> CreateWin32Backend() { return std::make_unique<TWin32Backend>(); }

void ShowStartupError(std::string_view title, std::string_view text) {
  std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
  MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(title).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace plat
