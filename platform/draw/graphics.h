// Colours, geometry, regions and pixel surfaces shared by the whole platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A colour as the programs store it: $00BBGGRR, or a system colour
// ($80000000 plus the index of the classic scheme) resolved when drawn.
using TColor = int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor SystemColor(int index) { return static_cast<TColor>(0x80000000u | static_cast<uint32_t>(index)); }
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clNone = 0x1FFFFFFF;

// A device pixel: 0x00RRGGBB.
using TPixel = uint32_t;

// Resolves system colours (the system's own where a back end gives them, else
// the classic scheme) when drawn, and reorders the bytes.
TPixel ColorToPixel(TColor color);
// The system's colour for a system colour index, given by a back end whose
// system has a scheme of its own; null keeps the classic scheme.
using TSystemColorSource = uint32_t (*)(uint32_t index);
void SetSystemColorSource(TSystemColorSource source);
constexpr TPixel RGBPixel(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
constexpr TColor RGBColor(int r, int g, int b) { return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)); }

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and bottom are exclusive: (0,0,10,10) covers 100 pixels.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;

  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  TRect Offset(int32_t dx, int32_t dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
  // The same rectangle in device pixels, each logical pixel an s x s block.
  TRect Scaled(int32_t s) const { return {Left * s, Top * s, Right * s, Bottom * s}; }
  TRect Intersect(const TRect& o) const;
  // The smallest rectangle holding both; an empty side is ignored.
  TRect Union(const TRect& o) const;
  friend bool operator==(const TRect&, const TRect&) = default;
};

// Division rounding towards minus infinity: the logical pixel that holds a
// device pixel, left or above the origin too.
constexpr int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int32_t CeilDiv(int32_t a, int32_t b) { return -FloorDiv(-a, b); }

inline TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b}; }
inline TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h}; }

// A set of pixels as disjoint rectangles. Small by design: update regions,
// clip regions and the rounded button outline are a handful of rectangles.
class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& r) { Add(r); }
  // A rectangle with corners rounded by an ellipse of w x h, as window outlines use.
  static TRegion RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);

  bool IsEmpty() const { return FRects.empty(); }
  const std::vector<TRect>& Rects() const { return FRects; }
  TRect Bounds() const;
  bool Contains(int32_t x, int32_t y) const;

  void Clear() { FRects.clear(); }
  void Add(const TRect& r);              // union
  void Subtract(const TRect& r);
  void Subtract(const TRegion& r);
  void Intersect(const TRect& r);
  void Intersect(const TRegion& r);
  void Offset(int32_t dx, int32_t dy);
  // From logical to device pixels: each rectangle's corners times s.
  void Scale(int32_t s);
  friend bool operator==(const TRegion&, const TRegion&) = default;

 private:
  std::vector<TRect> FRects;
};

// A rounded window outline as the classic call makes it: one pixel short of its
// right and bottom arguments, so callers pass the size plus one.
inline TRegion CreateRoundRectRgn(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
  return TRegion::RoundRect(l, t, r - 1, b - 1, w, h);
}

// A block of device pixels, row-major. It owns its pixels (no padding), or it
// borrows memory that a display lends for a window, so that drawing lands
// where the screen reads it, or pixels stored in the program, to be read only;
// its rows are then Stride pixels apart. A copy always owns its pixels.
struct TSurface {
  int32_t Width = 0, Height = 0;
  std::vector<TPixel> Pixels;  // owned pixels; empty while borrowing

  TSurface() = default;
  TSurface(const TSurface& other) { *this = other; }
  TSurface(TSurface&& other) noexcept { *this = std::move(other); }
  TSurface& operator=(const TSurface& other);
  TSurface& operator=(TSurface&& other) noexcept;

  void Resize(int32_t w, int32_t h, TPixel fill = 0);
  void Borrow(TPixel* data, int32_t w, int32_t h, int32_t stride);
  // Pixels that nothing may draw into (they lie in the program's read-only data).
  void View(const TPixel* data, int32_t w, int32_t h, int32_t stride);
  bool Borrowed() const { return FBorrowed != nullptr; }
  TPixel At(int32_t x, int32_t y) const { return Row(y)[x]; }
  TPixel* Row(int32_t y) { return (FBorrowed ? FBorrowed : Pixels.data()) + size_t(y) * size_t(Stride()); }
  const TPixel* Row(int32_t y) const { return (FBorrowed ? FBorrowed : Pixels.data()) + size_t(y) * size_t(Stride()); }
  int32_t Stride() const { return FBorrowed ? FStride : Width; }

 private:
  TPixel* FBorrowed = nullptr;
  int32_t FStride = 0;
};

}  // namespace plat
