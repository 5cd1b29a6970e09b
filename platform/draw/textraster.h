// What a text engine that blends its own glyph coverage needs: where a run's
// pixels may go, and how coverage mixes a colour into the surface.
#pragma once

#include <cstdint>

#include "platform/draw/graphics.h"
#include "platform/draw/text.h"

namespace plat {

// Mixes colour s into d by 8-bit coverage a (0 leaves d, 255 is s).
inline void BlendCoverage(TPixel& d, TPixel s, uint32_t a) {
  if (a == 0) return;
  if (a == 255) {
    d = s & 0xFFFFFF;
    return;
  }
  uint32_t na = 255 - a;
  uint32_t r = (((s >> 16) & 0xFF) * a + ((d >> 16) & 0xFF) * na + 127) / 255;
  uint32_t gg = (((s >> 8) & 0xFF) * a + ((d >> 8) & 0xFF) * na + 127) / 255;
  uint32_t bb = ((s & 0xFF) * a + (d & 0xFF) * na + 127) / 255;
  d = (r << 16) | (gg << 8) | bb;
}

// Where pixels may go: the surface, the target's clip and an optional bounding
// rectangle. Calls fn(rect) once per disjoint piece of area that is allowed,
// and grows the target's damage by each.
struct TTextClipper {
  const TTextTarget& Target;
  TRect Limit;  // surface ∩ bounds

  TTextClipper(const TTextTarget& target, const TRect* bounds) : Target(target) {
    Limit = {0, 0, target.Surface->Width, target.Surface->Height};
    if (bounds) Limit = Limit.Intersect(*bounds);
  }

  template <typename Fn>
  void ForEach(const TRect& area, Fn&& fn) const {
    TRect a = area.Intersect(Limit);
    if (a.IsEmpty()) return;
    if (!Target.Clip) {
      fn(a);
      Grow(a);
      return;
    }
    for (const TRect& c : Target.Clip->Rects()) {
      TRect piece = a.Intersect(c);
      if (piece.IsEmpty()) continue;
      fn(piece);
      Grow(piece);
    }
  }

  void Grow(const TRect& r) const {
    if (Target.Damage) *Target.Damage = Target.Damage->Union(r);
  }
};

// Blends an 8-bit coverage image (width x height, rows packed) whose top-left
// pixel lands at (x, y).
void BlendCoverageImage(const TTextClipper& clip, const uint8_t* bits, int32_t x, int32_t y, int32_t width,
                        int32_t height, TPixel color);

// Fills r with a solid colour where the clipper allows (FillTextRect's rules).
void FillTextRect(const TTextClipper& clip, const TRect& r, TPixel color);

}  // namespace plat
