// What a text engine that blends its own glyph coverage needs: where a run's
// pixels may go, and how coverage mixes a colour into the surface.
#pragma once

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/utf8.h"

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

// A glyph as a coverage engine keeps it: 8-bit coverage in its font's pool,
// placed relative to the pen on the baseline (Top is above the baseline).
struct TCoverageGlyph {
  int32_t Left = 0, Top = 0;
  int32_t Width = 0, Height = 0;
  int32_t Advance = 0;  // upright advance, whole pixels
  size_t Offset = 0;
};

// What a coverage engine knows of one font at one size and turn; an engine's
// own font adds how it makes the glyphs, and `Upright` (itself when not turned).
struct TCoverageFont {
  TTextMetrics Metrics;
  int32_t UnderlineTop = 0, UnderlineThickness = 1;  // from the top of the cell
  int32_t StrikeTop = 0, StrikeThickness = 1;
  double Cos = 1, Sin = 0;
  std::unordered_map<uint32_t, TCoverageGlyph> Glyphs;
  std::vector<uint8_t> Pool;
};

// Makes a font the turned twin of its upright one: the same metrics and lines,
// so that a turned run is exactly as long as the upright run it replaces, and
// the turn's cosine and sine (exact at quarter turns).
inline void TurnCoverageFont(TCoverageFont& turned, const TCoverageFont& upright, int32_t escapement) {
  turned.Metrics = upright.Metrics;
  turned.UnderlineTop = upright.UnderlineTop;
  turned.UnderlineThickness = upright.UnderlineThickness;
  turned.StrikeTop = upright.StrikeTop;
  turned.StrikeThickness = upright.StrikeThickness;
  if (escapement % 900 == 0) {
    static const int kCos[] = {1, 0, -1, 0};
    turned.Cos = kCos[escapement / 900];
    turned.Sin = kCos[(escapement / 900 + 3) % 4];
  } else {
    double rad = escapement / 10.0 * std::numbers::pi / 180.0;
    turned.Cos = std::cos(rad);
    turned.Sin = std::sin(rad);
  }
}

// Fills the rectangle (u0, v0)-(u1, v1) of the upright run, given relative to
// its turning point (x, y) with v growing downward, after turning it: a pixel
// is filled when its centre falls inside.
template <class TFont>
void FillTurned(const TTextClipper& clip, const TFont& font, int32_t x, int32_t y, double u0, double v0, double u1,
                double v1, TPixel color) {
  if (font.Upright == &font) {
    FillTextRect(clip, Rect(x + int32_t(u0), y + int32_t(v0), x + int32_t(u1), y + int32_t(v1)), color);
    return;
  }
  const double c = font.Cos, s = font.Sin;
  double xs[4], ys[4];
  const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  for (int k = 0; k < 4; ++k) {
    xs[k] = x + c * us[k] + s * vs[k];
    ys[k] = y - s * us[k] + c * vs[k];
  }
  TRect box{int32_t(std::floor(*std::min_element(xs, xs + 4))), int32_t(std::floor(*std::min_element(ys, ys + 4))),
            int32_t(std::ceil(*std::max_element(xs, xs + 4))) + 1, int32_t(std::ceil(*std::max_element(ys, ys + 4))) + 1};
  TSurface& surface = *clip.Target.Surface;
  color &= 0xFFFFFF;
  clip.ForEach(box, [&](const TRect& p) {
    for (int32_t py = p.Top; py < p.Bottom; ++py)
      for (int32_t px = p.Left; px < p.Right; ++px) {
        double dx = px + 0.5 - x, dy = py + 0.5 - y;
        double u = c * dx - s * dy, v = s * dx + c * dy;
        if (u >= u0 && u < u1 && v >= v0 && v < v1) surface.Row(py)[px] = color;
      }
  });
}

// Draws a run with a coverage engine's fonts: `drawn` at the target's scale
// (turned when the run is), `upright` the font itself, whose advances times
// the scale place the glyphs, so that a run covers exactly the width it
// measures, enlarged. glyphOf(font, code point) gives a font's glyph, made on
// first use. Without glyphs (no face could be loaded) only the fills are drawn.
template <class TFont, class TGlyphOf>
void DrawCoverageRun(const TLogFont& font, const TTextTarget& target, const TRect* bounds, TFont& drawn,
                     TFont& upright, int32_t x, int32_t y, std::string_view text, TPixel color, bool opaque,
                     TPixel background, bool glyphs, TGlyphOf&& glyphOf) {
  const int32_t k = std::max(1, target.Scale);
  TTextClipper clip(target, bounds);
  const int32_t ascent = drawn.Metrics.Ascent;
  const bool needWidth = opaque || font.lfUnderline || font.lfStrikeOut;
  int64_t width64 = 0;
  if (needWidth)
    for (size_t i = 0; i < text.size();) width64 += glyphOf(upright, NextChar(text, i)).Advance;
  const int32_t width = int32_t(std::min<int64_t>(width64, INT32_MAX)) * k;
  auto blend = [&](const TCoverageGlyph& g, int32_t ox, int32_t oy) {
    BlendCoverageImage(clip, drawn.Pool.data() + g.Offset, ox + g.Left, oy - g.Top, g.Width, g.Height, color);
  };

  if (opaque) FillTurned(clip, drawn, x, y, 0, 0, width, upright.Metrics.Height() * k, background);
  if (glyphs) {
    if (drawn.Upright == &drawn) {
      int32_t pen = x, base = y + ascent;
      for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextChar(text, i);
        blend(glyphOf(drawn, cp), pen, base);
        pen += glyphOf(upright, cp).Advance * k;
      }
    } else {
      // Each glyph is placed at its upright pen position turned about (x, y).
      const double c = drawn.Cos, s = drawn.Sin;
      int64_t pen = 0;
      for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextChar(text, i);
        const TCoverageGlyph& g = glyphOf(drawn, cp);
        double ox = x + c * double(pen) + s * ascent, oy = y - s * double(pen) + c * ascent;
        blend(g, int32_t(std::lround(ox)), int32_t(std::lround(oy)));
        pen += glyphOf(upright, cp).Advance * k;
      }
    }
  }
  if (font.lfUnderline)
    FillTurned(clip, drawn, x, y, 0, drawn.UnderlineTop, width, drawn.UnderlineTop + drawn.UnderlineThickness, color);
  if (font.lfStrikeOut)
    FillTurned(clip, drawn, x, y, 0, drawn.StrikeTop, width, drawn.StrikeTop + drawn.StrikeThickness, color);
}

}  // namespace plat
