// A text engine with fixed metrics: every character is a block half as wide
// as the font is high. It has the five calls each engine writes (text.h says
// which); a real one measures and draws its system's glyphs, and must give the
// metrics the layouts were fitted to (tests/test_text.cpp).
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/core/scale.h"
#include "platform/core/utf8.h"
#include "platform/draw/text.h"
#include "platform/draw/textraster.h"

namespace plat {

namespace {

// The cell height of a font: a negative height is the character height,
// which the cell exceeds by its internal leading (here a fifth).
int32_t CellHeight(const TLogFont& font) {
  int32_t h = RequestedHeight(font);
  return h < 0 ? -h + std::max(1, -h / 5) : std::max(1, h);
}

int32_t CharWidth(const TLogFont& font) { return std::max(1, CellHeight(font) / 2); }

}  // namespace

TTextMetrics GetTextMetrics(const TLogFont& font) {
  const int32_t cell = CellHeight(font);
  const int32_t descent = std::max(1, cell / 5);
  return {cell - descent, descent};
}

int32_t TextRunWidth(const TLogFont& font, std::string_view text) {
  int64_t chars = 0;
  for (size_t i = 0; i < text.size(); ++chars) NextChar(text, i);
  return int32_t(std::min<int64_t>(chars * CharWidth(font), INT32_MAX / kMaxScale));
}

// Nothing to load; a real engine starts its slow set-up (finding its faces) here.
void PrepareText() {}

std::string_view ResolvedFontFile(const TLogFont&) { return {}; }

// Upright blocks only (a real engine turns the run about (x, y) by its
// escapement), through the clipper, which keeps every pixel inside the
// surface, the clip and the bounds, and grows the damage.
void DrawTextRunInRect(const TLogFont& font, const TTextTarget& target, const TRect* bounds, int32_t x, int32_t y,
                       std::string_view text, TPixel color, bool opaque, TPixel background) {
  const int32_t k = std::clamp(target.Scale, 1, kMaxScale);
  const TTextMetrics m = GetTextMetrics(font);
  const int32_t w = CharWidth(font) * k, h = m.Height() * k;
  TTextClipper clip(target, bounds);
  // Nothing is drawn right of the surface: the run's end is kept there.
  const int32_t end = int32_t(std::min<int64_t>(int64_t(x) + TextRunWidth(font, text) * k, clip.Limit.Right));
  const int32_t base = y + m.Ascent * k;
  if (opaque) FillTextRect(clip, Rect(x, y, end, y + h), background);
  for (int32_t pen = x; pen < end; pen += w) FillTextRect(clip, Rect(pen + k, base - m.Ascent * k * 2 / 3, pen + w - k, base), color);
  if (font.lfUnderline) FillTextRect(clip, Rect(x, base + k, end, base + 2 * k), color);
}

}  // namespace plat
