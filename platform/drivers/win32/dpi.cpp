// DPI calls of Windows 8.1 and 10, found while running; the older answer where they are missing.
#include "platform/drivers/win32/dpi.h"

#include "platform/core/scale.h"

namespace plat {

namespace {

// The signatures of the calls looked up, as Windows declares them (WINAPI:
// stdcall on x86, so a wrong one would not convert).
using TGetDpiForSystem = UINT(WINAPI*)();
using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI: the DPI the user chose for that screen

// A function of a DLL by name, or null. Through void(*)(), which the
// compiler takes as "any function": the cast is meant, and says so.
template <typename F>
F Lookup(HMODULE dll, const char* name) {
  return dll ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name))) : nullptr;
}

struct TCalls {
  TGetDpiForSystem GetDpiForSystem = nullptr;
  TGetDpiForWindow GetDpiForWindow = nullptr;
  TAdjustWindowRectExForDpi AdjustWindowRectExForDpi = nullptr;
  TGetSystemMetricsForDpi GetSystemMetricsForDpi = nullptr;
  TGetDpiForMonitor GetDpiForMonitor = nullptr;
  TDpiCalls Level = TDpiCalls::Windows7;
};

TCalls Find() {
  TCalls c;
  HMODULE user = GetModuleHandleW(L"user32.dll");
  c.GetDpiForSystem = Lookup<TGetDpiForSystem>(user, "GetDpiForSystem");
  c.GetDpiForWindow = Lookup<TGetDpiForWindow>(user, "GetDpiForWindow");
  c.AdjustWindowRectExForDpi = Lookup<TAdjustWindowRectExForDpi>(user, "AdjustWindowRectExForDpi");
  c.GetSystemMetricsForDpi = Lookup<TGetSystemMetricsForDpi>(user, "GetSystemMetricsForDpi");
  // shcore is Windows 8.1's; only from the system folder, never one lying beside the program.
  HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  c.GetDpiForMonitor = Lookup<TGetDpiForMonitor>(shcore, "GetDpiForMonitor");
  if (c.GetDpiForMonitor) c.Level = TDpiCalls::Windows81;
  if (c.GetDpiForWindow && c.GetDpiForSystem && c.AdjustWindowRectExForDpi && c.GetSystemMetricsForDpi)
    c.Level = TDpiCalls::Windows10;
  return c;
}

const TCalls& Available() {
  static const TCalls calls = Find();
  return calls;
}

// The calls in use: all that this Windows has, unless a test held them back.
TCalls& InUse() {
  static TCalls calls = Available();
  return calls;
}

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? UINT(dpi) : 96;
}

UINT MonitorDpi(HMONITOR monitor) {
  UINT x = 0, y = 0;
  if (InUse().GetDpiForMonitor && monitor && SUCCEEDED(InUse().GetDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && x)
    return x;
  return SystemDpi();
}

RECT WorkAreaOfMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

TDpiCalls DpiCalls() { return InUse().Level; }

void LimitDpiCalls(TDpiCalls level) {
  TCalls& c = InUse();
  c = Available();
  if (level >= c.Level) return;
  c.Level = level;
  c.GetDpiForSystem = nullptr;
  c.GetDpiForWindow = nullptr;
  c.AdjustWindowRectExForDpi = nullptr;
  c.GetSystemMetricsForDpi = nullptr;
  if (level < TDpiCalls::Windows81) c.GetDpiForMonitor = nullptr;
}

UINT SystemDpi() { return InUse().GetDpiForSystem ? InUse().GetDpiForSystem() : ScreenDpi(); }

UINT WindowDpi(HWND window) {
  if (InUse().GetDpiForWindow) {
    if (UINT dpi = InUse().GetDpiForWindow(window)) return dpi;
  }
  return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  if (InUse().AdjustWindowRectExForDpi)
    InUse().AdjustWindowRectExForDpi(&rect, style, FALSE, exStyle, dpi);
  else
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int MetricForDpi(int index, UINT dpi) {
  if (InUse().GetSystemMetricsForDpi) return InUse().GetSystemMetricsForDpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), int(dpi), int(SystemDpi()));
}

RECT WorkAreaOf(HWND window) { return WorkAreaOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }

RECT WorkAreaAt(POINT at) { return WorkAreaOfMonitor(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST)); }

int32_t ScaleForScreen(UINT dpi, const RECT& workArea) {
  // The main window's frame: a caption and a dialog's border.
  RECT frame{0, 0, 0, 0};
  AdjustFrameForDpi(frame, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, dpi);
  return ScaleForDpi(dpi, (workArea.right - workArea.left) - (frame.right - frame.left),
                     (workArea.bottom - workArea.top) - (frame.bottom - frame.top));
}

}  // namespace plat
