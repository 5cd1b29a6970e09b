// A font description for the text tests, and a quick look at what a font draws.
#pragma once

#include <cstring>

#include "platform/draw/text.h"

namespace testutil {

inline plat::TLogFont MakeFont(const char* face, int32_t height, int32_t weight = plat::FW_NORMAL, bool italic = false) {
  plat::TLogFont f;
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfItalic = italic ? 1 : 0;
  std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
  return f;
}

// How many pixels of a small sheet drawing "Quitter" in that font inks.
inline int InkedPixels(const plat::TLogFont& f) {
  constexpr plat::TPixel kPaper = plat::RGBPixel(200, 100, 0);
  plat::TSurface s;
  s.Resize(120, 30, kPaper);
  plat::TTextTarget t{&s, nullptr, nullptr};
  plat::DrawTextRun(f, t, 2, 2, "Quitter", plat::RGBPixel(0, 100, 200), false, 0);
  int changed = 0;
  for (plat::TPixel p : s.Pixels) changed += p != kPaper;
  return changed;
}

}  // namespace testutil
