// The DPI of screens and windows on every Windows from 7 on: the calls that
// later versions added are looked up while running, with the older answer as
// the fallback, so the program still starts where they are missing.
#pragma once

#include <cstdint>

#include <windows.h>

// Sent from Windows 10 1703 on; the headers, held to Windows 7, leave it out.
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace plat {

// The newest DPI calls used, by the Windows that brought them. Tests take the
// program back to an older set to run its fallbacks.
enum class TDpiCalls { Windows7, Windows81, Windows10 };

// The set the calls below use: the newest one this Windows has, or (for a
// test) an older one.
TDpiCalls DpiCalls();
void LimitDpiCalls(TDpiCalls calls);

// The DPI of the main screen at logon (GetDpiForSystem, else LOGPIXELSX of
// the screen): the frame, icons and cursors of a window not placed yet.
UINT SystemDpi();

// The DPI a window is drawn at: its own on Windows 10, its monitor's on 8.1
// (shcore's GetDpiForMonitor), the system's on 7, which has one DPI for all.
UINT WindowDpi(HWND window);

// Grows a client rectangle to the window around it, with the frame that
// Windows draws at that DPI (on 7 and 8.1 it draws every frame at the
// system's DPI).
void AdjustFrameForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// A system metric (icon and cursor sizes) at a DPI: Windows 10's own answer,
// or the system's scaled to that DPI.
int MetricForDpi(int index, UINT dpi);

// The work area (the screen less the taskbar) of the monitor a window is on,
// or of the one holding a point.
RECT WorkAreaOf(HWND window);
RECT WorkAreaAt(POINT at);

// The scale for a DPI on a screen with that work area: the one at which the
// main window, in its frame at that DPI, fits (ScaleForDpi). Every window on
// a screen takes it, so menus and hints match the window they open from.
int32_t ScaleForScreen(UINT dpi, const RECT& workArea);

}  // namespace plat
