// The software canvas: pens, brushes, fonts, bitmaps and the drawing calls.
//
// The pixel contract, for every call here:
// - (0, 0) is the top-left pixel of the canvas's origin (a control's client
//   area, or a bitmap); x grows to the right, y downward.
// - A filled shape given from (x1, y1) to (x2, y2) covers columns x1..x2-1
//   and rows y1..y2-1; its outline is drawn with the pen on those pixels.
// - A line to a point leaves that end point out; a polyline through n
//   points is n-1 such lines. Widths 0 and 1 draw one pixel.
// - A pen of width w > 1 is centred on its line: each point of the line
//   stamps a disc of diameter w (round caps and joins), so a wide line does
//   reach its end point.
// - Every call is clipped to the canvas's clip region; nothing outside it
//   is read or written. Fills, lines and block copies are pixel-exact; text
//   is anti-aliased and only its position and colour are exact.
// - Coordinates, sizes and pen widths are logical pixels (96 per inch). A
//   canvas whose target has a scale S draws each logical pixel as an S x S
//   block of device pixels, so everything but text is an exact enlargement of
//   what scale 1 draws; text is drawn with its font S times as high, and a
//   block copy from a bitmap takes the bitmap's picture for S.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/draw/graphics.h"
#include "platform/draw/text.h"

namespace plat {

enum TPenStyle : uint8_t { psSolid, psClear };
enum TBrushStyle : uint8_t { bsSolid, bsClear };
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

// A font handle: a font description owned by whoever holds it.
struct TFontObject {
  TLogFont Log;
};
using HFONT = TFontObject*;

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor c) { FColor = c; }
  int Width() const { return FWidth; }
  void SetWidth(int w) { FWidth = w; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle s) { FStyle = s; }

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
};

class TCanvas;

class TBrush {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle s);

 private:
  friend class TCanvas;
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  TCanvas* FCanvas = nullptr;  // told when the brush changes
};

// A font: face, height, style, colour. Changing any of it calls OnChange.
class TFont {
 public:
  TFont();
  ~TFont();
  TFont(const TFont&) = delete;
  TFont& operator=(const TFont&) = delete;

  std::string Name() const { return FLog.lfFaceName; }
  void SetName(std::string_view name);
  // Negative: character height in pixels; positive: cell height.
  int32_t Height() const { return FLog.lfHeight; }
  void SetHeight(int32_t h);
  TColor Color() const { return FColor; }
  void SetColor(TColor c);
  TFontStyles Style() const;
  void SetStyle(TFontStyles s);
  uint8_t Charset() const { return FLog.lfCharSet; }
  void SetCharset(uint8_t c);

  // Copies face, height, style, charset and colour; calls OnChange once.
  void Assign(const TFont& other);
  // The font's handle, made from its description; owned by the font.
  HFONT Handle();
  // Takes over a handle: the font owns it from then on and takes its description.
  void SetHandle(HFONT h);
  const TLogFont& Log() const { return FLog; }

  std::function<void()> OnChange;

 private:
  void Changed();

  TLogFont FLog;
  TColor FColor = clWindowText;
  HFONT FHandle = nullptr;
};

class TBitmap;

// One text call as a canvas was asked to make it, for whoever watches the
// canvas (tests that check what was drawn where without reading glyph pixels).
struct TTextCall {
  bool Formatted = false;  // DrawText; false for TextOut
  TRect Rect;              // DrawText's rectangle, or (x, y, x, y) for TextOut
  uint32_t Flags = 0;      // DrawText's format bits
  TColor Color = 0;        // the font colour
  int32_t Escapement = 0;  // the font's turn, tenths of a degree
  std::string_view Text;
};

// Where a canvas draws: device pixels, the position of its origin on them,
// its clip in device coordinates, and a region that grows by what it draws.
// Scale is the number of device pixels per logical pixel (the origin is a
// multiple of it); Bitmap is the bitmap whose pixels these are, if any.
struct TDrawTarget {
  TSurface* Surface = nullptr;
  TPoint Origin;
  TRegion Clip;
  TRegion* Damage = nullptr;
  int32_t Scale = 1;
  TBitmap* Bitmap = nullptr;
};

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }

  // Binds the canvas to device pixels; the platform does this for paints.
  void SetTarget(const TDrawTarget& target);
  void ClearTarget();
  bool HasTarget() const { return FTarget.Surface != nullptr; }
  const TDrawTarget& Target() const { return FTarget; }
  // Narrows the clip to a rectangle in canvas coordinates.
  void ClipTo(const TRect& r);
  // Puts back a clip saved from Target().Clip.
  void RestoreClip(const TRegion& deviceClip) { FTarget.Clip = deviceClip; }
  // The clip's bounds in canvas coordinates.
  TRect ClipRect() const;

  // The device context: binds the canvas if needed and selects its brush
  // (which sets the background mode: opaque for a solid brush).
  TCanvas* Handle();
  int BkMode() const { return FBkMode; }
  void SetBkMode(int mode) { FBkMode = mode; }

  void FillRect(const TRect& r);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t w, int32_t h);
  void MoveTo(int32_t x, int32_t y) { FPenPos = {x, y}; }
  void LineTo(int32_t x, int32_t y);
  void Polyline(const TPoint* points, size_t count);
  void Polyline(std::initializer_list<TPoint> points) { Polyline(points.begin(), points.size()); }
  TPoint PenPos() const { return FPenPos; }
  TColor Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor c);

  // Copies a block of pixels from another canvas (a bitmap's or a memory context's).
  void CopyFrom(const TCanvas& src, const TRect& srcRect, int32_t x, int32_t y);
  // Draws a bitmap unscaled with its top-left corner at (x, y).
  void Draw(int32_t x, int32_t y, const TBitmap& bmp);

  int32_t TextWidth(std::string_view s);
  int32_t TextHeight(std::string_view s);
  void TextOut(int32_t x, int32_t y, std::string_view s);
  // Lays out text in a rectangle by DT_ flags; returns the height of the text.
  int32_t DrawText(std::string_view s, TRect& r, uint32_t flags);

  // Told of every TextOut and DrawText before it draws (measuring included).
  std::function<void(const TTextCall&)> OnText;

 protected:
  // Asked to bind the canvas when it is used with no target (a control's
  // canvas outside a paint draws straight onto its window).
  virtual void CreateHandle() {}

 private:
  friend class TBrush;
  bool Prepare();
  // The canvas's origin on its target, and a rectangle of the canvas on the
  // target, in logical and in device pixels.
  TPoint LogicalOrigin() const;
  TRect DeviceRect(const TRect& r) const;
  void FillSpanDevice(int32_t y, int32_t x0, int32_t x1, TPixel p);
  // One row of logical pixels of the target: Scale rows of device pixels.
  void FillSpan(int32_t y, int32_t x0, int32_t x1, TPixel p);
  void FillRectDevice(const TRect& r, TPixel p);
  void Stamp(int32_t x, int32_t y, int width, TPixel p);
  void Touch(const TRect& deviceRect);
  // Copies device pixels of a picture at the canvas's scale to a device point.
  void Blit(const TSurface& from, const TRect& sourceRect, int32_t dx, int32_t dy);
  TTextTarget TextTarget(TRect* damage) const;

  TPen FPen;
  TBrush FBrush;
  TFont FFont;
  TDrawTarget FTarget;
  TPoint FPenPos;
  int FBkMode = OPAQUE;
  bool FBrushDirty = true;
};

// Saves pen, brush, background mode and clip of a canvas; restores them on exit.
class TCanvasState {
 public:
  explicit TCanvasState(TCanvas& canvas);
  ~TCanvasState();
  TCanvasState(const TCanvasState&) = delete;
  TCanvasState& operator=(const TCanvasState&) = delete;

 private:
  TCanvas& FCanvas;
  TPen FPen;
  TColor FBrushColor;
  TBrushStyle FBrushStyle;
  int FBkMode;
  TRegion FClip;
};

enum TPixelFormat : uint8_t { pfDevice, pf8bit, pf24bit, pf32bit };

// A bitmap in logical pixels. Loaded from BMP data (8-bit palette or 24-bit)
// and converted once; assigning copies the pixels. For a canvas of another
// scale it also has a picture per scale (see Picture).
class TBitmap {
 public:
  TBitmap();
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const { return FSurface.Width; }
  int32_t Height() const { return FSurface.Height; }
  bool Empty() const { return FSurface.Width == 0 || FSurface.Height == 0; }
  TPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetSize(int32_t w, int32_t h);
  // A copy of the other bitmap's pixels, not a share.
  void Assign(const TBitmap* other);
  // The other bitmap's pixels themselves, for one that is not needed after.
  void Assign(TBitmap&& other);
  // Throws EResourceError naming `what` when the data is not a sound BMP.
  void LoadFromBMPData(const uint8_t* data, size_t size, std::string_view what);
  void LoadFromResourceName(std::string_view name);

  // The pixels; whoever takes them to write may change them, so the pictures
  // made for other scales are let go.
  TSurface& Surface();
  const TSurface& Surface() const { return FSurface; }
  TCanvas& Canvas();

  // The picture to draw at a scale (device pixels per logical pixel): the
  // pixels themselves at 1; else the program's own drawing for that scale
  // (name@2x.bmp beside name.bmp) when the bitmap was loaded by name and has
  // not been drawn into since; else the pixels enlarged, each an S x S block.
  // Made once, when first asked for; nothing is made at scale 1.
  const TSurface& Picture(int32_t scale) const;
  // Something was drawn into the pixels: the pictures for other scales no longer show them.
  void PixelsChanged();

 private:
  friend void BindToBitmap(TCanvas* canvas, TBitmap* bmp);
  // New pixels in place of the old: the canvas follows, the other scales' pictures go.
  void PixelsReplaced();

  TSurface FSurface;
  TPixelFormat FPixelFormat = pfDevice;
  std::unique_ptr<TCanvas> FCanvas;
  std::string FResourceName;  // the resource it was loaded from, while its pixels are that resource's
  // Pictures are never changed once made, so copies of the bitmap share them.
  mutable std::vector<std::pair<int32_t, std::shared_ptr<const TSurface>>> FPictures;
};

// The pixels of BMP data that lasts as long as the program (an embedded
// resource), to be read and never drawn into. Rows stored as the platform's
// own pixels (32 bits, top-down, uncompressed, starting on a 4-byte boundary)
// are used where they lie: nothing is decoded or copied, and only the pages
// drawn from are ever read. Their fourth byte is taken as it is: the program's
// drawings store 0 there, as in its pixels. Other layouts are decoded. Returns
// whether the data itself is in use (and so must not be given back); throws
// EResourceError naming `what`, as LoadFromBMPData does.
bool ReadLastingBMP(std::span<const uint8_t> data, const std::string& what, TSurface& out);

// Binds a canvas to a bitmap's pixels (null: to nothing): the canvas draws on them.
void BindToBitmap(TCanvas* canvas, TBitmap* bmp);
// Copies the description of a font handle (the only object kind asked for).
int GetObjectA(HFONT font, int size, void* out);
HFONT CreateFontIndirectA(const TLogFont* log);
void DeleteObject(HFONT font);
inline void OffsetRect(TRect* r, int32_t dx, int32_t dy) { *r = r->Offset(dx, dy); }

}  // namespace plat
