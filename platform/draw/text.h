// The text engine's run-level questions, answered by one engine per system:
// FreeType and fontconfig on Linux (platform/drivers/sdl/text.cpp), GDI on
// Windows, the browser's canvas in a page.
//
// Five calls are each engine's own, defined in its back end's text.cpp:
// GetTextMetrics, TextRunWidth, DrawTextRunInRect, PrepareText and
// ResolvedFontFile. Every other function here is shared, whatever the engine:
// inline below, or defined in platform/draw/drawtext.cpp (SameFaceName,
// FontRequestOf, DrawTextRun, FillTextRect, ScaledFont, DrawTextFormatted);
// an engine that defines one of those too does not link.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/draw/graphics.h"

namespace plat {

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t OUT_TT_ONLY_PRECIS = 7;

// The description of a font, field for field as the stored 60-byte record:
// a negative height is the character height in pixels, a positive one the
// cell height; escapement is in tenths of a degree, counter-clockwise.
struct TLogFont {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = FW_NORMAL;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = DEFAULT_CHARSET;
  uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};
static_assert(sizeof(TLogFont) == 60, "the stored font record is 60 bytes");

// What a logical font asks of either engine: its height (0 is the default
// 13-pixel cell; heights beyond 1000 pixels are not text and are clamped, so
// that a damaged font record cannot ask for gigantic bitmaps or negate
// INT_MIN), and its angle in tenths of a degree within 0..3599.
inline int32_t RequestedHeight(const TLogFont& font) {
  constexpr int32_t kMaxPixelHeight = 1000, kDefaultCharHeight = 13;
  return font.lfHeight == 0 ? -kDefaultCharHeight : std::clamp(font.lfHeight, -kMaxPixelHeight, kMaxPixelHeight);
}
inline int32_t RequestedEscapement(const TLogFont& font) {
  int32_t e = font.lfEscapement % 3600;
  return e < 0 ? e + 3600 : e;
}

// A run is turned when its escapement is not a whole turn.
inline bool IsTurned(const TLogFont& font) { return font.lfEscapement % 3600 != 0; }

// Face names compare without regard to case, as the systems' font tables do.
bool SameFaceName(std::string_view a, std::string_view b);
// The face name of a font record, up to its terminator.
inline std::string_view FaceNameOf(const TLogFont& font) {
  return {font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName)};
}

// What changes a font's glyph images, whatever the engine: the face asked for
// (zero after its terminator, so equal names are equal keys), the height,
// the style and the turn. Engines key their fonts by it; colour is applied
// when drawing.
struct TFontRequest {
  char Face[32] = {};
  int32_t Height = 0;      // RequestedHeight
  bool Bold = false;       // weight 600 and more
  bool Italic = false;
  int32_t Escapement = 0;  // 0 upright, else RequestedEscapement
  friend bool operator==(const TFontRequest&, const TFontRequest&) = default;
};
// The request for a font, upright or as turned by its escapement.
TFontRequest FontRequestOf(const TLogFont& font, bool turned);

// Metrics of one font, in pixels.
struct TTextMetrics {
  int32_t Ascent = 0;   // baseline below the top of the cell
  int32_t Descent = 0;  // cell bottom below the baseline
  int32_t Height() const { return Ascent + Descent; }
};

// Where a text run lands: device pixels, the clip (device coordinates) and a
// damage rectangle that grows by every pixel the run may have touched. Scale
// is the number of device pixels per logical pixel: a run is drawn with its
// font Scale times as high (sharp, not enlarged) and its pen moved by Scale
// times the font's own advances, so that it covers exactly Scale times the
// width it measures. Origin places DrawTextFormatted's rectangle, which is in
// logical pixels: a logical point p is the device point p x Scale + Origin.
struct TTextTarget {
  TSurface* Surface = nullptr;
  const TRegion* Clip = nullptr;
  TRect* Damage = nullptr;
  int32_t Scale = 1;
  TPoint Origin;
};

// Each engine's own: metrics of the font (escapement ignored: these are the
// upright extents).
TTextMetrics GetTextMetrics(const TLogFont& font);

// Each engine's own: the advance width of a run of UTF-8 text (upright
// extents), in pixels. Bytes that are not valid UTF-8 are taken as Latin-1.
int32_t TextRunWidth(const TLogFont& font, std::string_view text);

// Draws a run of UTF-8 text at the target's scale. (x, y) is the top-left
// corner of the upright character cell, in device pixels; with an escapement the run turns about
// that point. Glyphs are anti-aliased and blended over what is there; with
// opaque set, the run's character cells are first filled with background.
// Underline and strike-out follow the run and its turn.
void DrawTextRun(const TLogFont& font, const TTextTarget& target, int32_t x, int32_t y, std::string_view text,
                 TPixel color, bool opaque, TPixel background);

// Each engine's own: DrawTextRun, with every pixel also kept inside bounds
// when given (device pixels): DrawTextFormatted clips each line to its
// rectangle this way.
void DrawTextRunInRect(const TLogFont& font, const TTextTarget& target, const TRect* bounds, int32_t x, int32_t y,
                       std::string_view text, TPixel color, bool opaque, TPixel background);

// Fills r with a solid colour under the same rules as text: inside the
// surface, the target's clip and bounds (when given); grows the damage.
void FillTextRect(const TTextTarget& target, const TRect* bounds, const TRect& r, TPixel color);

// The font that draws text Scale times as large: its height (and width, when
// set) times the scale; a font of the default height gets its cell's height.
TLogFont ScaledFont(const TLogFont& font, int32_t scale);

// Format bits of DrawTextFormatted, with the values programs store.
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_EXPANDTABS = 0x0040;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;

// Lays out and draws text in a rectangle (logical pixels, placed on the
// target by its Scale and Origin) by the format bits:
// lines break at "\n" (and at blanks with DT_WORDBREAK), tabs expand to eight
// average characters with DT_EXPANDTABS, "&" underlines the next character and
// "&&" draws one "&" unless DT_NOPREFIX, and every pixel is clipped to the
// rectangle unless DT_NOCLIP. With DT_CALCRECT nothing is drawn: the
// rectangle's right and bottom are set to fit the text as laid out (the
// widest line, the lines' height). Returns the height of the laid-out text.
// The target may be null with DT_CALCRECT. The layout is made in logical
// pixels, the same at every scale; each run is drawn at the target's scale.
int32_t DrawTextFormatted(const TLogFont& font, const TTextTarget* target, std::string_view text, TRect& rect,
                          uint32_t flags, TPixel color, bool opaque, TPixel background);

// Each engine's own: starts its slowest set-up on a thread of its own, so that
// it runs while the display is being opened; the first use of text waits for
// it. An engine with nothing slow to set up does nothing.
void PrepareText();

// Each engine's own: the face file that a family name resolves to (for
// diagnostics and tests).
std::string_view ResolvedFontFile(const TLogFont& font);

}  // namespace plat
