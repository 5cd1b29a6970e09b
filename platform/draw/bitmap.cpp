// Bitmaps: BMP data checked and decoded once to device pixels.
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "platform/draw/canvas.h"
#include "platform/core/errors.h"
#include "platform/core/resources.h"
#include "platform/core/system.h"

namespace plat {

namespace {

// Turns BMP bytes into device pixels in two stages. CheckBMP tests the header and sizes and sums
// them up in a TBMPLayout; DecodeBMP then walks the rows relying on that layout, so it must not be
// given one that has not passed the check. Failures throw through Refuse. LoadFromBMPData decodes
// into a surface of its own and moves it in at the end, so a refused image leaves the bitmap as it
// was.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

[[noreturn]] void Refuse(const std::string& what, const std::string& why) {
  throw EResourceError("image \"" + what + "\" refusée : " + why);
}

// What the pixel rows need of a header that has passed CheckBMP.
struct TBMPLayout {
  int32_t Width = 0, Rows = 0;
  bool TopDown = false;
  uint16_t Bits = 0;
  uint32_t Compression = 0, OffBits = 0, InfoSize = 0, Colours = 0;
  size_t RowBytes = 0;
};

// Refuses what does not add up before a single pixel is read.
TBMPLayout CheckBMP(const uint8_t* d, size_t size, const std::string& what, TPixelFormat& format) {
  auto fail = [&](const std::string& why) { Refuse(what, why); };
  // 14 bytes of file header and 40 of info header: the fixed fields read below end at offset 50,
  // so they all lie inside the data.
  if (size < 54) fail("plus courte qu'un en-tête BMP");
  if (d[0] != 'B' || d[1] != 'M') fail("pas un fichier BMP");
  uint32_t offBits = Le32(d + 10), infoSize = Le32(d + 14);
  if (infoSize < 40 || 14 + size_t(infoSize) > size) fail("taille d'en-tête incorrecte");
  int32_t w = int32_t(Le32(d + 18)), h = int32_t(Le32(d + 22));
  uint16_t planes = Le16(d + 26), bpp = Le16(d + 28);
  uint32_t compression = Le32(d + 30), clrUsed = Le32(d + 46);
  if (planes != 1) fail("nombre de plans différent de 1");
  // The lower bound on h also keeps out the most negative int32_t, whose negation below would
  // overflow.
  if (w <= 0 || h == 0 || w > 16384 || h > 16384 || h < -16384) fail("dimensions incorrectes");
  if (bpp != 8 && bpp != 24 && bpp != 32) fail("seuls 8, 24 et 32 bits par pixel sont lus");
  // The one non-zero compression let through is 3 at 32 bits, where the pixels are stored plainly
  // and only the channel order varies; ColourShifts reads that order.
  if (compression != 0 && !(bpp == 32 && compression == 3)) fail("données compressées non lues");
  uint32_t colours = 0;
  if (bpp == 8) {
    colours = clrUsed ? clrUsed : 256;
    // The palette sits between header and pixels, so it must end by offBits: 14 + 40 + 256 * 4 =
    // 1078 for a full one after a 40-byte header.
    if (colours > 256 || 14 + size_t(infoSize) + size_t(colours) * 4 > offBits) fail("palette trop grande");
  }
  // Rows are whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  size_t rowBytes = ((size_t(w) * bpp + 31) / 32) * 4;
  size_t rows = size_t(h < 0 ? -h : h);
  // offBits is compared first so that the unsigned subtraction after it cannot wrap.
  if (offBits > size || rowBytes * rows > size - offBits) fail("pixels tronqués");
  format = bpp == 8 ? pf8bit : bpp == 24 ? pf24bit : pf32bit;
  return {w, int32_t(rows), h < 0, bpp, compression, offBits, infoSize, colours, rowBytes};
}

// Bit positions of red, green and blue in a 32-bit pixel. Colour masks
// follow the 40-byte header, inside the longer ones; each must be one whole
// byte (the 32-bit layouts that programs write).
void ColourShifts(const uint8_t* d, size_t size, const TBMPLayout& l, const std::string& what, int shift[3]) {
  // Without masks, blue is the lowest byte of the little-endian value and red the third.
  shift[0] = 16, shift[1] = 8, shift[2] = 0;
  if (l.Compression != 3) return;
  auto fail = [&](const std::string& why) { Refuse(what, why); };
  // The OS/2 header of 64 bytes has no masks at that place.
  if (l.InfoSize == 64 || 14 + 40 + 12 > size) fail("masques de couleur absents");
  for (int c = 0; c < 3; ++c) {
    uint32_t mask = Le32(d + 54 + 4 * c);
    shift[c] = mask == 0xFFu ? 0 : mask == 0xFF00u ? 8 : mask == 0xFF0000u ? 16 : mask == 0xFF000000u ? 24 : -1;
    if (shift[c] < 0) fail("seuls les masques d'un octet entier sont lus");
  }
  if (shift[0] == shift[1] || shift[1] == shift[2] || shift[0] == shift[2]) fail("masques de couleur superposés");
}

// Rows are stored bottom-up unless the height is negative; each is padded to 4 bytes.
void DecodeBMP(const uint8_t* d, size_t size, const TBMPLayout& l, const std::string& what, TSurface& out) {
  TPixel palette[256] = {};
  for (uint32_t i = 0; i < l.Colours; ++i) {
    const uint8_t* e = d + 14 + l.InfoSize + 4 * i;
    // Entries are stored blue, green, red, hence the reversed indices.
    palette[i] = RGBPixel(e[2], e[1], e[0]);
  }
  int shift[3];
  if (l.Bits == 32) ColourShifts(d, size, l, what, shift);
  out.Resize(l.Width, l.Rows);
  for (int32_t y = 0; y < l.Rows; ++y) {
    // For a bottom-up image of 10 rows, y = 0 reads stored row 9.
    const uint8_t* src = d + l.OffBits + l.RowBytes * size_t(l.TopDown ? y : l.Rows - 1 - y);
    TPixel* dst = out.Row(y);
    for (int32_t x = 0; x < l.Width; ++x) {
      if (l.Bits == 8) {
        // Tested per pixel, since a palette may have fewer than 256 entries. When this throws, out
        // is already resized and partly filled, so a caller that must keep its old picture has to
        // decode into a temporary.
        if (src[x] >= l.Colours)
          Refuse(what, "un pixel hors de la palette");
        dst[x] = palette[src[x]];
      } else if (l.Bits == 24) {
        const uint8_t* p = src + 3 * size_t(x);
        dst[x] = RGBPixel(p[2], p[1], p[0]);
      } else {
        uint32_t v = Le32(src + 4 * size_t(x));
        dst[x] = RGBPixel(int(v >> shift[0] & 0xFF), int(v >> shift[1] & 0xFF), int(v >> shift[2] & 0xFF));
      }
    }
  }
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t w, int32_t h) {
  FSurface.Resize(w, h, 0);
  PixelsReplaced();
}

void TBitmap::Assign(const TBitmap* other) {
  if (other == this) return;
  if (!other) {
    SetSize(0, 0);
    return;
  }
  FSurface = other->FSurface;
  FPixelFormat = other->FPixelFormat;
  PixelsReplaced();
  FResourceName = other->FResourceName;
  FPictures = other->FPictures;
}

void TBitmap::Assign(TBitmap&& other) {
  if (&other == this) return;
  FSurface = std::move(other.FSurface);
  FPixelFormat = other.FPixelFormat;
  PixelsReplaced();
  FResourceName = std::move(other.FResourceName);
  FPictures = std::move(other.FPictures);
}

void TBitmap::LoadFromBMPData(const uint8_t* data, size_t size, std::string_view what) {
  std::string name(what);
  TPixelFormat format = pfDevice;
  TBMPLayout layout = CheckBMP(data, size, name, format);
  TSurface decoded;
  DecodeBMP(data, size, layout, name, decoded);
  FSurface = std::move(decoded);
  FPixelFormat = format;
  PixelsReplaced();
}

bool ReadLastingBMP(std::span<const uint8_t> data, const std::string& what, TSurface& out) {
  TPixelFormat format = pfDevice;
  TBMPLayout layout = CheckBMP(data.data(), data.size(), what, format);
  const uint8_t* rows = data.data() + layout.OffBits;
  // The stored rows serve as they are only if they are uncompressed 32-bit, top-down and aligned
  // for TPixel; otherwise out gets a decoded copy. True tells the caller that out was given the
  // address of data's own rows, so data must outlive its use.
  if (layout.Bits == 32 && layout.Compression == 0 && layout.TopDown &&
      reinterpret_cast<uintptr_t>(rows) % alignof(TPixel) == 0) {
    out.View(reinterpret_cast<const TPixel*>(rows), layout.Width, layout.Rows, int32_t(layout.RowBytes / 4));
    return true;
  }
  DecodeBMP(data.data(), data.size(), layout, what, out);
  return false;
}

void TBitmap::LoadFromResourceName(std::string_view name) {
  auto bytes = FindResource(name);
  LoadFromBMPData(bytes.data(), bytes.size(), name);
  // Must follow the load, which reads these bytes.
  ReleaseEmbeddedBytes(bytes.data(), bytes.size());
  FResourceName = name;
}

TCanvas& TBitmap::Canvas() {
  // Made at first use and kept, so a bitmap that is only copied or drawn from needs no canvas.
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    BindToBitmap(FCanvas.get(), this);
  }
  return *FCanvas;
}

}  // namespace plat
