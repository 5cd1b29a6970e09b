// Software drawing: fills, GDI-style lines and outlines, block copies, text calls.
#include "platform/draw/canvas.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace plat {

// ---- TBrush ----

void TBrush::SetColor(TColor c) {
  FColor = c;
  // A brush may belong to no canvas. The flag is raised even when the colour is unchanged, and the
  // next Prepare then overwrites FBkMode from the brush's style.
  if (FCanvas) FCanvas->FBrushDirty = true;
}

void TBrush::SetStyle(TBrushStyle s) {
  FStyle = s;
  if (FCanvas) FCanvas->FBrushDirty = true;
}

// ---- TFont ----

TFont::TFont() {
  SetName("MS Sans Serif");
  FLog.lfHeight = -11;
  OnChange = nullptr;
}

TFont::~TFont() { delete FHandle; }

// The cached handle carries a copy of the old FLog, so it is dropped here and Handle builds
// another on demand. An HFONT obtained earlier from Handle must not be used after a change of
// name, height, style or charset.
void TFont::Changed() {
  if (FHandle) {
    delete FHandle;
    FHandle = nullptr;
  }
  if (OnChange) OnChange();
}

void TFont::SetName(std::string_view name) {
  std::memset(FLog.lfFaceName, 0, sizeof FLog.lfFaceName);
  // Copies at most the field's size less one, so a long name is cut and the last byte stays zero.
  std::memcpy(FLog.lfFaceName, name.data(), std::min(name.size(), sizeof FLog.lfFaceName - 1));
  Changed();
}

void TFont::SetHeight(int32_t h) {
  FLog.lfHeight = h;
  Changed();
}

void TFont::SetColor(TColor c) {
  FColor = c;
  // The colour is not part of FLog, so the handle stays valid and only the listener is told.
  if (OnChange) OnChange();
}

TFontStyles TFont::Style() const {
  TFontStyles s = 0;
  if (FLog.lfWeight >= FW_BOLD) s |= fsBold;
  if (FLog.lfItalic) s |= fsItalic;
  if (FLog.lfUnderline) s |= fsUnderline;
  if (FLog.lfStrikeOut) s |= fsStrikeOut;
  return s;
}

void TFont::SetStyle(TFontStyles s) {
  // Weights collapse to two values: a font heavier than FW_BOLD reads as bold, and setting that
  // same style again leaves it at exactly FW_BOLD.
  FLog.lfWeight = (s & fsBold) ? FW_BOLD : FW_NORMAL;
  FLog.lfItalic = (s & fsItalic) ? 1 : 0;
  FLog.lfUnderline = (s & fsUnderline) ? 1 : 0;
  FLog.lfStrikeOut = (s & fsStrikeOut) ? 1 : 0;
  Changed();
}

void TFont::SetCharset(uint8_t c) {
  FLog.lfCharSet = c;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  FLog = other.FLog;
  FColor = other.FColor;
  // OnChange is not copied from the other font; this font's own listener hears once, after both
  // fields are set.
  Changed();
}

HFONT TFont::Handle() {
  if (!FHandle) FHandle = new TFontObject{FLog};
  return FHandle;
}

void TFont::SetHandle(HFONT h) {
  // Without this return, the delete below would free the very handle being kept. The font owns h
  // from here on and deletes it later. A null h keeps FLog, from which Handle can build a new
  // object.
  if (h == FHandle) return;
  delete FHandle;
  FHandle = h;
  if (h) FLog = h->Log;
  if (OnChange) OnChange();
}

// ---- TCanvas ----

TCanvas::TCanvas() { FBrush.FCanvas = this; }

TCanvas::~TCanvas() = default;

void TCanvas::SetTarget(const TDrawTarget& target) {
  FTarget = target;
  FBrushDirty = true;
}

void TCanvas::ClearTarget() {
  FTarget.Surface = nullptr;
  FTarget.Clip.Clear();
  FTarget.Damage = nullptr;
}

void TCanvas::ClipTo(const TRect& r) {
  // Prepare comes first so that a target created on demand exists before its clip is narrowed. The
  // clip can only shrink here; TCanvasState puts an earlier one back.
  if (!Prepare()) return;
  FTarget.Clip.Intersect(DeviceRect(r));
}

TRect TCanvas::ClipRect() const {
  TRect b = FTarget.Clip.Bounds().Offset(-FTarget.Origin.X, -FTarget.Origin.Y);
  int32_t s = FTarget.Scale;
  // Rounded outwards, so that a partly visible logical pixel counts: at scale 2, device columns 3
  // to 7 become 1 to 4.
  return {FloorDiv(b.Left, s), FloorDiv(b.Top, s), CeilDiv(b.Right, s), CeilDiv(b.Bottom, s)};
}

TPoint TCanvas::LogicalOrigin() const {
  // Shapes traced in logical pixels land correctly only when the origin is a whole number of them;
  // otherwise the divisions would drop a remainder.
  assert(FTarget.Origin.X % FTarget.Scale == 0 && FTarget.Origin.Y % FTarget.Scale == 0);
  return {FTarget.Origin.X / FTarget.Scale, FTarget.Origin.Y / FTarget.Scale};
}

TRect TCanvas::DeviceRect(const TRect& r) const {
  // The origin is in device pixels, so it is added after scaling: at scale 2 with origin 10,
  // logical 3 to 5 becomes 16 to 20.
  return r.Scaled(FTarget.Scale).Offset(FTarget.Origin.X, FTarget.Origin.Y);
}

bool TCanvas::Prepare() {
  // CreateHandle is the chance to supply a target on demand. If there is still none, false makes
  // the drawing calls return without drawing.
  if (!FTarget.Surface) CreateHandle();
  if (!FTarget.Surface) return false;
  if (FBrushDirty) {
    // Selecting the brush sets the background mode, as device contexts do.
    FBkMode = FBrush.Style() == bsSolid ? OPAQUE : TRANSPARENT;
    FBrushDirty = false;
  }
  return true;
}

TCanvas* TCanvas::Handle() {
  Prepare();
  return this;
}

void TCanvas::Touch(const TRect& deviceRect) {
  // The bitmap is told before the damage tests, so it hears of the drawing even when no damage is
  // collected.
  if (FTarget.Bitmap) FTarget.Bitmap->PixelsChanged();
  if (!FTarget.Damage) return;
  TRect r = deviceRect.Intersect(FTarget.Clip.Bounds());
  if (!r.IsEmpty()) FTarget.Damage->Add(r);
}

// Cuts the span to each clip rectangle and to the surface, but does not call Touch: callers draw
// many spans and report the whole area once.
void TCanvas::FillSpanDevice(int32_t y, int32_t x0, int32_t x1, TPixel p) {
  TSurface& s = *FTarget.Surface;
  if (y < 0 || y >= s.Height) return;
  for (const TRect& c : FTarget.Clip.Rects()) {
    if (y < c.Top || y >= c.Bottom) continue;
    int32_t a = std::max({x0, c.Left, 0}), b = std::min({x1, c.Right, s.Width});
    if (a < b) std::fill(s.Row(y) + a, s.Row(y) + b, p);
  }
}

// Takes logical pixels of the target, with LogicalOrigin already added. At scale 3, y = 2 and x
// from 4 to 5 fill device rows 6 to 8, columns 12 to 14.
void TCanvas::FillSpan(int32_t y, int32_t x0, int32_t x1, TPixel p) {
  const int32_t s = FTarget.Scale;
  for (int32_t row = y * s; row < (y + 1) * s; ++row) FillSpanDevice(row, x0 * s, x1 * s, p);
}

void TCanvas::FillRectDevice(const TRect& r, TPixel p) {
  TSurface& s = *FTarget.Surface;
  TRect bounded = r.Intersect({0, 0, s.Width, s.Height});
  if (bounded.IsEmpty()) return;
  for (const TRect& c : FTarget.Clip.Rects()) {
    TRect i = bounded.Intersect(c);
    if (i.IsEmpty()) continue;
    for (int32_t y = i.Top; y < i.Bottom; ++y) std::fill(s.Row(y) + i.Left, s.Row(y) + i.Right, p);
  }
  Touch(bounded);
}

void TCanvas::FillRect(const TRect& r) {
  // Every style but bsClear fills solidly here, whereas Rectangle and RoundRect fill for bsSolid
  // only.
  if (!Prepare() || FBrush.Style() == bsClear) return;
  FillRectDevice(DeviceRect(r), ColorToPixel(FBrush.Color()));
}

// One point of a line (logical pixels of the target): a pixel, or a disc of
// the pen's width centred on it.
void TCanvas::Stamp(int32_t x, int32_t y, int width, TPixel p) {
  if (width <= 1) {
    FillSpan(y, x, x + 1, p);
    return;
  }
  int32_t lo = -(width / 2);
  // Distances are measured from the centre of the width x width box. Width 4 has c = 1.5 and a
  // limit of 4.25: a corner, at 4.5, is left out, while its neighbour, at 2.5, is drawn. Width 3
  // keeps its corners, 2 against 2.5.
  double c = (width - 1) / 2.0, r2 = (width / 2.0) * (width / 2.0);
  for (int j = 0; j < width; ++j) {
    // The widest span of the disc on this row.
    int first = -1, last = -1;
    for (int i = 0; i < width; ++i) {
      double dx = i - c, dy = j - c;
      if (dx * dx + dy * dy <= r2 + 0.25) {
        if (first < 0) first = i;
        last = i;
      }
    }
    if (first >= 0) FillSpan(y + lo + j, x + lo + first, x + lo + last + 1, p);
  }
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  TPoint from = FPenPos;
  // The pen moves before the tests, so the position follows the path even with no target or a
  // clear pen.
  FPenPos = {x, y};
  if (!Prepare() || FPen.Style() == psClear) return;
  TPixel p = ColorToPixel(FPen.Color());
  int width = std::max(1, FPen.Width());
  // Traced in logical pixels, so that every scale draws the same line enlarged.
  TPoint o = LogicalOrigin();
  int32_t x0 = from.X + o.X, y0 = from.Y + o.Y, x1 = x + o.X, y1 = y + o.Y;
  // Bresenham; a thin line leaves out its end point, a wide one is capped.
  int32_t dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int32_t dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  int32_t cx = x0, cy = y0;
  for (;;) {
    bool atEnd = cx == x1 && cy == y1;
    if (atEnd && width <= 1) break;
    Stamp(cx, cy, width, p);
    if (atEnd) break;
    // Both steps test the same e2, so one turn may move in x and y together. From (0,0) to (3,1),
    // err starts at 2 and a thin pen marks (0,0), (1,0) and (2,1).
    int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      cx += sx;
    }
    if (e2 <= dx) {
      err += dx;
      cy += sy;
    }
  }
  // A margin of half the pen and one pixel more, 2 for width 3, so that the box holds every stamp;
  // Touch cuts it to the clip's bounds.
  int32_t half = width / 2 + 1;
  TRect reach{std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half + 1, std::max(y0, y1) + half + 1};
  Touch(reach.Scaled(FTarget.Scale));
}

void TCanvas::Polyline(const TPoint* points, size_t count) {
  if (count == 0) return;
  MoveTo(points[0].X, points[0].Y);
  // With a thin pen each segment omits its end and the next begins there, so joints are drawn once
  // and the last point is left unmarked.
  for (size_t i = 1; i < count; ++i) LineTo(points[i].X, points[i].Y);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!Prepare()) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // Filled before the outline, so that the pen's pixels end up on top.
  if (FBrush.Style() == bsSolid) FillRectDevice(DeviceRect({x1, y1, x2, y2}), ColorToPixel(FBrush.Color()));
  if (FPen.Style() == psClear || x2 - x1 < 1 || y2 - y1 < 1) return;
  TPoint saved = FPenPos;
  // The outline runs on the border pixels; the closing line returns to its start.
  MoveTo(x1, y1);
  // x2 and y2 are exclusive: for 0, 0, 10, 5 the outline runs along column 9 and row 4.
  LineTo(x2 - 1, y1);
  LineTo(x2 - 1, y2 - 1);
  LineTo(x1, y2 - 1);
  LineTo(x1, y1);
  // LineTo has moved the pen, and a rectangle must leave it where it was.
  FPenPos = saved;
}

void TCanvas::RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h) {
  if (!Prepare()) return;
  // The shape and its border are found in logical pixels of the target.
  const int32_t s = FTarget.Scale;
  TPoint o = LogicalOrigin();
  // The origin is already inside the shape, so its rectangles are only scaled afterwards;
  // DeviceRect would add the origin twice.
  TRegion shape = TRegion::RoundRect(x1 + o.X, y1 + o.Y, x2 + o.X, y2 + o.Y, w, h);
  if (FBrush.Style() == bsSolid) {
    TPixel b = ColorToPixel(FBrush.Color());
    for (const TRect& r : shape.Rects()) FillRectDevice(r.Scaled(s), b);
  }
  if (FPen.Style() == psClear) return;
  // The outline is the shape's own border: each pixel with a neighbour
  // outside. The shape is one span per row, which makes that test cheap.
  TPixel p = ColorToPixel(FPen.Color());
  TRect bounds = shape.Bounds();
  if (bounds.IsEmpty()) return;
  std::vector<TRect> rows(size_t(bounds.Height()), TRect{0, 0, 0, 0});
  // Merges the region's rectangles into one span per row, indexed from bounds.Top.
  for (const TRect& r : shape.Rects())
    for (int32_t y = r.Top; y < r.Bottom; ++y) rows[size_t(y - bounds.Top)] = rows[size_t(y - bounds.Top)].Union({r.Left, y, r.Right, y + 1});
  auto inside = [&](int32_t x, int32_t y) {
    if (y < bounds.Top || y >= bounds.Bottom) return false;
    const TRect& r = rows[size_t(y - bounds.Top)];
    return x >= r.Left && x < r.Right;
  };
  int width = std::max(1, FPen.Width());
  for (int32_t y = bounds.Top; y < bounds.Bottom; ++y) {
    const TRect& row = rows[size_t(y - bounds.Top)];
    // The tests above and below catch the flat top and bottom and the long steps of the curves,
    // where the row's two end pixels alone would leave gaps.
    for (int32_t x = row.Left; x < row.Right; ++x)
      if (x == row.Left || x == row.Right - 1 || !inside(x, y - 1) || !inside(x, y + 1)) Stamp(x, y, width, p);
  }
  Touch(bounds.Scaled(s));
}

// At a scale above 1 a logical pixel reads as the top-left device pixel of its block.
TColor TCanvas::Pixel(int32_t x, int32_t y) const {
  // Reading does not call Prepare, so it never creates a target; with none, or outside the
  // surface, the answer is black.
  if (!FTarget.Surface) return clBlack;
  int32_t dx = x * FTarget.Scale + FTarget.Origin.X, dy = y * FTarget.Scale + FTarget.Origin.Y;
  const TSurface& s = *FTarget.Surface;
  if (dx < 0 || dy < 0 || dx >= s.Width || dy >= s.Height) return clBlack;
  TPixel p = s.At(dx, dy);
  return RGBColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor c) {
  if (!Prepare()) return;
  TPoint o = LogicalOrigin();
  FillSpan(y + o.Y, x + o.X, x + o.X + 1, ColorToPixel(c));
  Touch(DeviceRect({x, y, x + 1, y + 1}));
}

void TCanvas::CopyFrom(const TCanvas& src, const TRect& srcRect, int32_t x, int32_t y) {
  if (!Prepare() || !src.FTarget.Surface) return;
  const int32_t k = FTarget.Scale;
  const TDrawTarget& from = src.FTarget;
  if (from.Scale == k) {
    // At equal scales the source origin is in device pixels, so it is added after scaling.
    Blit(*from.Surface, srcRect.Scaled(k).Offset(from.Origin.X, from.Origin.Y), x * k + FTarget.Origin.X,
         y * k + FTarget.Origin.Y);
    return;
  }
  // Only a bitmap has pixels for other scales than its own.
  assert(from.Bitmap && from.Scale == 1);
  if (!from.Bitmap) return;
  // A bitmap's coordinates are logical, so here the origin is added before scaling, the reverse of
  // the case above.
  Blit(from.Bitmap->Picture(k), srcRect.Offset(from.Origin.X, from.Origin.Y).Scaled(k), x * k + FTarget.Origin.X,
       y * k + FTarget.Origin.Y);
}

void TCanvas::Blit(const TSurface& from, const TRect& s, int32_t dx, int32_t dy) {
  TSurface& to = *FTarget.Surface;
  // Cut the source rectangle to what exists there.
  TRect sb = s.Intersect({0, 0, from.Width, from.Height});
  if (sb.IsEmpty()) return;
  // What is cut off the source's left or top moves the destination by as much: a source starting
  // at -3 with dx = 10 is copied from column 0 to column 13.
  int32_t dx0 = dx + (sb.Left - s.Left), dy0 = dy + (sb.Top - s.Top);
  TRect dst = Bounds(dx0, dy0, sb.Width(), sb.Height()).Intersect({0, 0, to.Width, to.Height});
  if (dst.IsEmpty()) return;
  for (const TRect& c : FTarget.Clip.Rects()) {
    TRect i = dst.Intersect(c);
    if (i.IsEmpty()) continue;
    for (int32_t row = i.Top; row < i.Bottom; ++row) {
      // Walks back from the clipped destination to the matching source pixel, so each clip
      // rectangle copies only its own part.
      const TPixel* in = from.Row(sb.Top + (row - dy0)) + sb.Left + (i.Left - dx0);
      std::memcpy(to.Row(row) + i.Left, in, size_t(i.Width()) * sizeof(TPixel));
    }
  }
  Touch(dst);
}

void TCanvas::Draw(int32_t x, int32_t y, const TBitmap& bmp) {
  if (bmp.Empty() || !Prepare()) return;
  const int32_t k = FTarget.Scale;
  Blit(bmp.Picture(k), TRect{0, 0, bmp.Width(), bmp.Height()}.Scaled(k), x * k + FTarget.Origin.X,
       y * k + FTarget.Origin.Y);
}

TTextTarget TCanvas::TextTarget(TRect* damage) const {
  TTextTarget t;
  t.Surface = FTarget.Surface;
  // The clip is lent by address, so the result is for immediate use and must not outlive this
  // canvas.
  t.Clip = &FTarget.Clip;
  t.Damage = damage;
  t.Scale = FTarget.Scale;
  t.Origin = FTarget.Origin;
  return t;
}

// Measured from the font's description alone, with no scale and no target, so layout can be
// computed before anything is drawable.
int32_t TCanvas::TextWidth(std::string_view s) { return TextRunWidth(FFont.Log(), s); }

int32_t TCanvas::TextHeight(std::string_view) { return GetTextMetrics(FFont.Log()).Height(); }

void TCanvas::TextOut(int32_t x, int32_t y, std::string_view s) {
  // OnText hears the call before Prepare, so text is reported even when there is nothing to draw
  // on.
  if (OnText) OnText({false, {x, y, x, y}, 0, FFont.Color(), FFont.Log().lfEscapement, s});
  if (!Prepare()) return;
  TRect damage;
  const int32_t k = FTarget.Scale;
  DrawTextRun(FFont.Log(), TextTarget(&damage), x * k + FTarget.Origin.X, y * k + FTarget.Origin.Y, s,
              ColorToPixel(FFont.Color()), FBkMode == OPAQUE, ColorToPixel(FBrush.Color()));
  Touch(damage);
  // Moves the pen to the end of the run in logical units, and only when there was a target.
  FPenPos = {x + TextWidth(s), y};
}

int32_t TCanvas::DrawText(std::string_view s, TRect& r, uint32_t flags) {
  if (OnText) OnText({true, r, flags, FFont.Color(), FFont.Log().lfEscapement, s});
  // Measuring needs no target and works on the caller's r; drawing below passes a copy, so that r
  // keeps its value.
  if (flags & DT_CALCRECT)
    return DrawTextFormatted(FFont.Log(), nullptr, s, r, flags, 0, false, 0);
  if (!Prepare()) return 0;
  TRect logical = r;
  TRect damage;
  TTextTarget t = TextTarget(&damage);
  int32_t h = DrawTextFormatted(FFont.Log(), &t, s, logical, flags, ColorToPixel(FFont.Color()), FBkMode == OPAQUE,
                                ColorToPixel(FBrush.Color()));
  Touch(damage);
  return h;
}

// ---- TCanvasState ----

TCanvasState::TCanvasState(TCanvas& canvas)
    : FCanvas(canvas),
      FPen(canvas.Pen()),
      FBrushColor(canvas.Brush().Color()),
      FBrushStyle(canvas.Brush().Style()),
      FBkMode(canvas.BkMode()),
      FClip(canvas.Target().Clip) {}

TCanvasState::~TCanvasState() {
  FCanvas.Pen() = FPen;
  FCanvas.Brush().SetColor(FBrushColor);
  FCanvas.Brush().SetStyle(FBrushStyle);
  FCanvas.SetBkMode(FBkMode);
  // Without a target there is no clip to put back, as when the canvas was unbound during the
  // state's lifetime.
  if (FCanvas.HasTarget()) FCanvas.RestoreClip(FClip);
}

// ---- binding to a bitmap ----

void BindToBitmap(TCanvas* dc, TBitmap* bmp) {
  if (!dc) return;
  if (!bmp) {
    dc->ClearTarget();
    return;
  }
  // A bitmap's pixels are logical: its canvas draws at scale 1.
  TDrawTarget t;
  // The target keeps pointers into the bitmap, so the bitmap must outlive the binding or be
  // unbound with a null bmp. Its Bitmap field is what lets Touch report changes.
  t.Surface = &bmp->FSurface;
  t.Clip = TRegion({0, 0, bmp->Width(), bmp->Height()});
  t.Bitmap = bmp;
  dc->SetTarget(t);
}

// ---- font handles ----

int GetObjectA(HFONT font, int size, void* out) {
  // A buffer too small gets nothing at all, not a part, and the result is 0.
  if (!font || !out || size < int(sizeof(TLogFont))) return 0;
  std::memcpy(out, &font->Log, sizeof(TLogFont));
  return sizeof(TLogFont);
}

// The caller owns the result until it calls DeleteObject or hands it to TFont::SetHandle; after
// the latter, DeleteObject would leave the font with a freed handle.
HFONT CreateFontIndirectA(const TLogFont* log) { return log ? new TFontObject{*log} : nullptr; }

void DeleteObject(HFONT font) { delete font; }

}  // namespace plat
