// The scale a desktop asks windows to be drawn at, from the settings it leaves.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The largest scale the game is drawn at (and drawn for: its art comes at 1, 2 and 3).
constexpr int32_t kMaxScale = 3;

struct TScaleChoice {
  int32_t Scale = 1;
  std::string Complaint;  // a line for standard error when the player's setting is refused
};

// S from, in order: the player's MIRANDELLE_SCALE (1, 2 or 3; anything else
// is refused with a complaint and gives 1); the X resources' Xft.dpi
// (round(dpi / 96), kept within 1..3); GDK_SCALE (an integer, kept within
// 1..3); else 1. A null or empty setting is one that is not there.
TScaleChoice ChooseScale(const char* forced, std::string_view xResources, const char* gdkScale);

}  // namespace plat
