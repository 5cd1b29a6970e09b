// Colour resolution, rectangle arithmetic and regions.
#include "platform/draw/graphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/system.h"

namespace plat {

namespace {

// Blocks from this size up are new memory from the system (the C library's
// threshold for mapping them is 128 KB).
constexpr size_t kPopulatedBytes = size_t(128) << 10;

// The classic desktop scheme, by system colour index.
TPixel SchemeColor(uint32_t index) {
  switch (index) {
    case 0: return RGBPixel(192, 192, 192);   // scroll bar
    case 1: return RGBPixel(0, 128, 128);     // desktop
    case 2: return RGBPixel(0, 0, 128);       // active caption
    case 3: return RGBPixel(128, 128, 128);   // inactive caption
    case 4: return RGBPixel(192, 192, 192);   // menu
    case 5: return RGBPixel(255, 255, 255);   // window
    case 6: return RGBPixel(0, 0, 0);         // window frame
    case 7: return RGBPixel(0, 0, 0);         // menu text
    case 8: return RGBPixel(0, 0, 0);         // window text
    case 9: return RGBPixel(255, 255, 255);   // caption text
    case 10: return RGBPixel(192, 192, 192);  // active border
    case 11: return RGBPixel(192, 192, 192);  // inactive border
    case 12: return RGBPixel(128, 128, 128);  // application workspace
    case 13: return RGBPixel(0, 0, 128);      // highlight
    case 14: return RGBPixel(255, 255, 255);  // highlight text
    case 15: return RGBPixel(192, 192, 192);  // button face
    case 16: return RGBPixel(128, 128, 128);  // button shadow
    case 17: return RGBPixel(128, 128, 128);  // grey text
    case 18: return RGBPixel(0, 0, 0);        // button text
    case 19: return RGBPixel(192, 192, 192);  // inactive caption text
    case 20: return RGBPixel(255, 255, 255);  // button highlight
    case 21: return RGBPixel(0, 0, 0);        // 3D dark shadow
    case 22: return RGBPixel(223, 223, 223);  // 3D light
    case 23: return RGBPixel(0, 0, 0);        // tooltip text
    case 24: return RGBPixel(255, 255, 225);  // tooltip background
    default: return RGBPixel(0, 0, 0);
  }
}

TSystemColorSource gSystemColors = nullptr;

}  // namespace

void SetSystemColorSource(TSystemColorSource source) { gSystemColors = source; }

TPixel ColorToPixel(TColor color) {
  uint32_t c = static_cast<uint32_t>(color);
  if (c & 0x80000000u) return gSystemColors ? gSystemColors(c & 0xFFu) : SchemeColor(c & 0xFFu);
  return RGBPixel(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TRect TRect::Intersect(const TRect& o) const {
  TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
  if (r.IsEmpty()) return {};
  return r;
}

TRect TRect::Union(const TRect& o) const {
  if (IsEmpty()) return o;
  if (o.IsEmpty()) return *this;
  return {std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right), std::max(Bottom, o.Bottom)};
}

TRegion TRegion::RoundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
  // One rectangle per corner row, then the straight middle. The corner
  // curve is the ellipse of w x h inscribed in the corner's box, sampled at
  // pixel centres, which keeps the outline symmetric.
  TRegion rgn;
  int32_t width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return rgn;
  w = std::min(w, width);
  h = std::min(h, height);
  double a = w / 2.0, b = h / 2.0;
  int32_t cornerRows = h / 2;
  for (int32_t i = 0; i < cornerRows; ++i) {
    double dy = b - (i + 0.5);
    double t = 1.0 - (dy * dy) / (b * b);
    double dx = a * std::sqrt(std::max(0.0, t));
    int32_t inset = static_cast<int32_t>(std::lround(a - dx));
    if (inset * 2 >= width) continue;
    rgn.Add({left + inset, top + i, right - inset, top + i + 1});
    rgn.Add({left + inset, bottom - 1 - i, right - inset, bottom - i});
  }
  if (height - 2 * cornerRows > 0) rgn.Add({left, top + cornerRows, right, bottom - cornerRows});
  return rgn;
}

TRect TRegion::Bounds() const {
  TRect r;
  for (const TRect& x : FRects) r = r.Union(x);
  return r;
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  for (const TRect& r : FRects)
    if (r.Contains(x, y)) return true;
  return false;
}

void TRegion::Add(const TRect& r) {
  if (r.IsEmpty()) return;
  // Fast paths that allocate nothing once the list has its capacity: the
  // rectangle is already covered, or it touches nothing held yet.
  bool overlaps = false;
  for (const TRect& have : FRects) {
    if (have.Left <= r.Left && have.Top <= r.Top && have.Right >= r.Right && have.Bottom >= r.Bottom) return;
    if (!have.Intersect(r).IsEmpty()) overlaps = true;
  }
  if (!overlaps) {
    FRects.push_back(r);
    return;
  }
  // Keep the rectangles disjoint: add only the parts not yet covered.
  std::vector<TRect> pieces{r};
  for (const TRect& have : FRects) {
    std::vector<TRect> next;
    for (const TRect& p : pieces) {
      TRegion tmp;
      tmp.FRects.push_back(p);
      tmp.Subtract(have);
      next.insert(next.end(), tmp.FRects.begin(), tmp.FRects.end());
    }
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  FRects.insert(FRects.end(), pieces.begin(), pieces.end());
}

void TRegion::Subtract(const TRect& s) {
  if (s.IsEmpty()) return;
  std::vector<TRect> out;
  out.reserve(FRects.size() + 4);
  for (const TRect& r : FRects) {
    TRect i = r.Intersect(s);
    if (i.IsEmpty()) {
      out.push_back(r);
      continue;
    }
    if (r.Top < i.Top) out.push_back({r.Left, r.Top, r.Right, i.Top});
    if (i.Bottom < r.Bottom) out.push_back({r.Left, i.Bottom, r.Right, r.Bottom});
    if (r.Left < i.Left) out.push_back({r.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < r.Right) out.push_back({i.Right, i.Top, r.Right, i.Bottom});
  }
  FRects.swap(out);
}

void TRegion::Subtract(const TRegion& o) {
  for (const TRect& r : o.FRects) Subtract(r);
}

void TRegion::Intersect(const TRect& s) {
  std::vector<TRect> out;
  for (const TRect& r : FRects) {
    TRect i = r.Intersect(s);
    if (!i.IsEmpty()) out.push_back(i);
  }
  FRects.swap(out);
}

void TRegion::Intersect(const TRegion& o) {
  std::vector<TRect> out;
  for (const TRect& a : FRects)
    for (const TRect& b : o.FRects) {
      TRect i = a.Intersect(b);
      if (!i.IsEmpty()) out.push_back(i);
    }
  FRects.swap(out);
}

void TRegion::Offset(int32_t dx, int32_t dy) {
  for (TRect& r : FRects) r = r.Offset(dx, dy);
}

void TRegion::Scale(int32_t s) {
  if (s == 1) return;
  for (TRect& r : FRects) r = r.Scaled(s);
}

TSurface& TSurface::operator=(const TSurface& other) {
  if (this == &other) return *this;
  FBorrowed = nullptr;
  Width = other.Width;
  Height = other.Height;
  Pixels.resize(size_t(Width) * size_t(Height));
  for (int32_t y = 0; y < Height; ++y) std::copy_n(other.Row(y), Width, Row(y));
  return *this;
}

TSurface& TSurface::operator=(TSurface&& other) noexcept {
  Width = std::exchange(other.Width, 0);
  Height = std::exchange(other.Height, 0);
  Pixels = std::move(other.Pixels);
  other.Pixels.clear();
  FBorrowed = std::exchange(other.FBorrowed, nullptr);
  FStride = std::exchange(other.FStride, 0);
  return *this;
}

void TSurface::Resize(int32_t w, int32_t h, TPixel fill) {
  FBorrowed = nullptr;
  Width = std::max(0, w);
  Height = std::max(0, h);
  const size_t n = size_t(Width) * size_t(Height);
  // A large block is fresh memory from the system (a picture for 2 x or 3 x):
  // backed at once rather than page by page as it is filled.
  if (n * sizeof(TPixel) >= kPopulatedBytes && n > Pixels.capacity()) {
    Pixels = std::vector<TPixel>();
    Pixels.reserve(n);
    PopulateMemory(Pixels.data(), n * sizeof(TPixel));
  }
  Pixels.assign(n, fill);
}

void TSurface::Borrow(TPixel* data, int32_t w, int32_t h, int32_t stride) {
  Pixels = {};
  FBorrowed = data;
  Width = w;
  Height = h;
  FStride = stride;
}

// Kept as a writable pointer only to share the borrowed rows' path; whoever
// holds such a surface gives it out as const (a bitmap's picture for a scale).
void TSurface::View(const TPixel* data, int32_t w, int32_t h, int32_t stride) {
  Borrow(const_cast<TPixel*>(data), w, h, stride);
}

}  // namespace plat
