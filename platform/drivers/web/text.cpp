// The browser's text engine: the game's own face, each glyph rasterised once
// by a canvas into a cache in wasm memory, then blended here.
#include "platform/draw/text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/utf8.h"
#include "platform/draw/textraster.h"

// The page's side (library.js): draws one glyph into a box of its canvas and
// keeps the box's RGBA for web_glyph_copy. Info gets the box's left and top
// from the pen (y down), its width and height, and the upright advance in
// whole pixels; returns the box's bytes.
extern "C" int web_glyph(uint32_t cp, int32_t em, int bold, int italic, int32_t escapement, int32_t* info);
extern "C" void web_glyph_copy(uint8_t* dst);

namespace plat {

namespace {

// The one face the page ships (a subset of a metric-compatible sans), with
// the numbers FreeType reads from it: metrics come from them, not from the
// canvas, so that they are the desktop's to the pixel.
constexpr int32_t kUnitsPerEm = 2048;
constexpr int32_t kAscender = 1854, kDescender = 434;
constexpr int32_t kStrikeoutSize = 102, kStrikeoutPosition = 530;
struct TUnderline {
  int32_t Position, Thickness;
};
constexpr TUnderline kUnderline = {-67, 150}, kBoldUnderline = {-2, 215};
constexpr const char* kFamily = "Mirandelle Sans";

using TGlyph = TCoverageGlyph;

struct TFontKey {
  int32_t Height = 0;
  bool Bold = false;
  bool Italic = false;
  int32_t Escapement = 0;
  friend bool operator==(const TFontKey&, const TFontKey&) = default;
};

struct TFontInstance : TCoverageFont {
  TFontKey Key;
  int32_t Em = 0;  // pixels per em
  TFontInstance* Upright = nullptr;
};

struct TEngine {
  std::vector<std::unique_ptr<TFontInstance>> Instances;
  TFontInstance* Last = nullptr;
  std::vector<uint8_t> Box;  // the RGBA of the glyph being read
};

TEngine& Engine() {
  static TEngine engine;
  return engine;
}

// FreeType's fixed-point scaling of font units at a whole pixel size (26.6 results).
int64_t Scaled26(int32_t units, int32_t em) {
  int64_t scale = int64_t(em) * 64 * 65536 / kUnitsPerEm;  // exact for a 2048-unit em
  int64_t v = int64_t(units) * scale;
  return v >= 0 ? (v + 0x8000) >> 16 : -((-v + 0x8000) >> 16);
}
int32_t CeilPixels(int64_t v26) { return int32_t((v26 + 63) >> 6); }  // 26.6 values are never below -2^31 here
double Pixels(int32_t units, int32_t em) { return double(Scaled26(units, em)) / 64.0; }

void SizeInstance(TFontInstance& inst) {
  const int32_t h = inst.Key.Height;
  int32_t em = -h;
  if (h > 0) {
    // The cell (ascender + descender) is asked for: the em size that gives it.
    em = std::max(1, int32_t(std::lround(double(h) * kUnitsPerEm / double(kAscender + kDescender))));
  }
  inst.Em = std::max(1, em);
  inst.Metrics.Ascent = std::max(0, CeilPixels(Scaled26(kAscender, inst.Em)));
  inst.Metrics.Descent = std::max(0, CeilPixels(Scaled26(kDescender, inst.Em)));
  if (h > 0) {
    inst.Metrics.Ascent = std::min(inst.Metrics.Ascent, h);
    inst.Metrics.Descent = h - inst.Metrics.Ascent;
  }
  const int32_t cell = inst.Metrics.Height();
  // The underline's centre, as FreeType has it: its position less half its thickness.
  const TUnderline u = inst.Key.Bold ? kBoldUnderline : kUnderline;
  double thick = std::max(1.0, std::round(Pixels(u.Thickness, inst.Em)));
  double centre = -Pixels(u.Position - u.Thickness / 2, inst.Em);
  inst.UnderlineThickness = int32_t(thick);
  inst.UnderlineTop = inst.Metrics.Ascent + int32_t(std::lround(centre - thick / 2));
  inst.StrikeThickness = std::max<int32_t>(1, int32_t(std::lround(Pixels(kStrikeoutSize, inst.Em))));
  inst.StrikeTop = inst.Metrics.Ascent - int32_t(std::lround(Pixels(kStrikeoutPosition, inst.Em)));
  auto keepInCell = [cell](int32_t& top, int32_t& t) {
    t = std::clamp(t, 1, std::max(1, cell));
    top = std::clamp(top, 0, std::max(0, cell - t));
  };
  keepInCell(inst.UnderlineTop, inst.UnderlineThickness);
  keepInCell(inst.StrikeTop, inst.StrikeThickness);
}

TFontKey KeyOf(const TLogFont& font, bool turned) {
  TFontKey key;
  key.Height = RequestedHeight(font);
  key.Bold = font.lfWeight >= 600;
  key.Italic = font.lfItalic != 0;
  if (turned) key.Escapement = RequestedEscapement(font);
  return key;
}

TFontInstance* Instance(const TLogFont& font, bool turned) {
  TEngine& e = Engine();
  TFontKey key = KeyOf(font, turned);
  if (e.Last && e.Last->Key == key) return e.Last;
  for (auto& inst : e.Instances)
    if (inst->Key == key) return e.Last = inst.get();

  TFontInstance* upright = key.Escapement != 0 ? Instance(font, false) : nullptr;
  auto inst = std::make_unique<TFontInstance>();
  inst->Key = key;
  if (upright) {
    // A turned run shares the upright one's size and advances: it is exactly as long.
    inst->Em = upright->Em;
    inst->Upright = upright;
    TurnCoverageFont(*inst, *upright, key.Escapement);
  } else {
    SizeInstance(*inst);
    inst->Upright = inst.get();
  }
  e.Instances.push_back(std::move(inst));
  return e.Last = e.Instances.back().get();
}

// Where a box's alpha is not zero: its first column and row and its size (0 when none is).
struct TBox {
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
};
TBox InkOf(const uint8_t* rgba, int32_t w, int32_t h) {
  int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = rgba + size_t(y) * size_t(w) * 4 + 3;
    for (int32_t x = 0; x < w; ++x)
      if (row[size_t(x) * 4]) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = y;
      }
  }
  if (x1 < x0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

const TGlyph& Glyph(TFontInstance& inst, uint32_t cp) {
  auto it = inst.Glyphs.find(cp);
  if (it != inst.Glyphs.end()) return it->second;
  TGlyph g;
  // Control characters have no picture and take no room.
  if (!(cp < 0x20 || cp == 0x7F)) {
    int32_t info[5] = {};
    int bytes = web_glyph(cp, inst.Em, inst.Key.Bold, inst.Key.Italic, inst.Key.Escapement, info);
    const int32_t x0 = info[0], y0 = info[1], w = info[2], h = info[3];
    g.Advance = info[4];
    TBox ink;
    if (w > 0 && h > 0 && bytes > 0 && size_t(bytes) == size_t(w) * size_t(h) * 4) {
      Engine().Box.resize(size_t(bytes));
      web_glyph_copy(Engine().Box.data());
      ink = InkOf(Engine().Box.data(), w, h);
    }
    // The coverage's own bounds inside the box; an empty glyph keeps the
    // box's far corner, as it always has.
    g.Left = x0 + (ink.Width ? ink.X : w);
    g.Top = -(y0 + (ink.Width ? ink.Y : h));
    g.Width = ink.Width;
    g.Height = ink.Height;
    if (ink.Width) {
      g.Offset = inst.Pool.size();
      inst.Pool.resize(g.Offset + size_t(ink.Width) * size_t(ink.Height));
      uint8_t* out = inst.Pool.data() + g.Offset;
      for (int32_t y = 0; y < ink.Height; ++y) {
        const uint8_t* in = Engine().Box.data() + (size_t(ink.Y + y) * size_t(w) + size_t(ink.X)) * 4 + 3;
        for (int32_t x = 0; x < ink.Width; ++x) *out++ = in[size_t(x) * 4];
      }
    }
    if (inst.Upright != &inst) g.Advance = Glyph(*inst.Upright, cp).Advance;
  }
  return inst.Glyphs.emplace(cp, g).first->second;
}

int32_t RunWidth(TFontInstance& upright, std::string_view text) {
  int64_t w = 0;
  for (size_t i = 0; i < text.size();) w += Glyph(upright, NextChar(text, i)).Advance;
  return int32_t(std::min<int64_t>(w, INT32_MAX));
}

}  // namespace

TTextMetrics GetTextMetrics(const TLogFont& font) { return Instance(font, false)->Metrics; }

int32_t TextRunWidth(const TLogFont& font, std::string_view text) { return RunWidth(*Instance(font, false), text); }

// The page loads the face before it starts the program.
void PrepareText() {}

// Every family name maps to the one face shipped: the old desktop faces the
// layouts name are metric-compatible with it, and the page asks the system
// for nothing, so that text is the same in every browser.
std::string_view ResolvedFontFile(const TLogFont&) { return kFamily; }

void DrawTextRunInRect(const TLogFont& font, const TTextTarget& target, const TRect* bounds, int32_t x, int32_t y,
                       std::string_view text, TPixel color, bool opaque, TPixel background) {
  if (!target.Surface || text.empty()) return;
  // At a scale the glyphs come from the font that many times as high.
  const int32_t k = std::max(1, target.Scale);
  TFontInstance& inst = *Instance(k == 1 ? font : ScaledFont(font, k), IsTurned(font));
  TFontInstance& upright = k == 1 ? *inst.Upright : *Instance(font, false);
  DrawCoverageRun(font, target, bounds, inst, upright, x, y, text, color, opaque, background, true,
                  [](TFontInstance& f, uint32_t cp) -> const TGlyph& { return Glyph(f, cp); });
}

}  // namespace plat
