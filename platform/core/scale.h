// The scale a desktop asks windows to be drawn at, from the settings it leaves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The largest scale the game is drawn at (and drawn for: its art comes at 1, 2 and 3).
constexpr int32_t kMaxScale = 3;

struct TScaleChoice {
  int32_t Scale = 1;
  std::string Complaint;  // a line for standard error when the player's setting is refused
};

// The player's MIRANDELLE_SCALE, which every system honours before its
// desktop's settings: nothing when it is not set (null or empty); else 1, 2
// or 3, or anything else refused with a complaint and S = 1.
std::optional<TScaleChoice> ForcedScale(const char* forced);

// The player's MIRANDELLE_SCALE from the environment (ForcedScale's answer):
// nothing when it is not set. A refused value is said on standard error, once.
std::optional<int32_t> PlayerScale();

// The player's MIRANDELLE_REDUCED_MOTION=1: less motion asked for, on any
// system (where the system has a setting of its own, either one does).
bool PlayerAsksLessMotion();

// S on Linux from, in order: the player's MIRANDELLE_SCALE; the X resources'
// Xft.dpi (round(dpi / 96), kept within 1..3); GDK_SCALE (an integer, kept
// within 1..3); else 1. A null or empty setting is one that is not there.
TScaleChoice ChooseScale(const char* forced, std::string_view xResources, const char* gdkScale);

// The main window's client area at scale 1 (app/main_window.layout), the largest
// window the game opens: on Windows the scale is one at which it fits.
constexpr int32_t kMainClientWidth = 652, kMainClientHeight = 423;

// S on Windows for a screen's DPI and the room a window's client area has
// there (the work area less the frame at that DPI, in device pixels): the
// whole scale nearest dpi / 96 (125 % gives 1, 150 % and 175 % give 2), kept
// within 1..3, so the game is never much smaller than the player asked; or
// the largest smaller one at which the main window fits the room.
int32_t ScaleForDpi(uint32_t dpi, int32_t roomWidth, int32_t roomHeight);

}  // namespace plat
