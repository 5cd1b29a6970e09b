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

// S on Linux from, in order: the player's MIRANDELLE_SCALE; the X resources'
// Xft.dpi (round(dpi / 96), kept within 1..3); GDK_SCALE (an integer, kept
// within 1..3); else 1. A null or empty setting is one that is not there.
TScaleChoice ChooseScale(const char* forced, std::string_view xResources, const char* gdkScale);

// S on Windows for a window's DPI: dpi / 96 rounded down, kept within 1..3
// (at 150 % the game stays at 1, sharp, rather than enlarged by a fraction).
int32_t ScaleForDpi(uint32_t dpi);

}  // namespace plat
