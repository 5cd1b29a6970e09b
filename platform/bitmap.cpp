// Bitmaps: BMP data checked, decoded by SDL's loader and converted once to device pixels.
#include <SDL.h>

#include <cstring>
#include <string>

#include "canvas.h"
#include "errors.h"
#include "resources.h"

namespace plat {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// SDL's loader trusts some header fields; refuse what does not add up first.
void CheckBMP(const uint8_t* d, size_t size, const std::string& what, TPixelFormat& format) {
  auto fail = [&](const std::string& why) { throw EResourceError("image \"" + what + "\" refusée : " + why); };
  // 14 bytes of file header plus 40 of info header: past this test, the fixed-offset reads below
  // stay inside the data.
  if (size < 54) fail("plus courte qu'un en-tête BMP");
  if (d[0] != 'B' || d[1] != 'M') fail("pas un fichier BMP");
  uint32_t offBits = Le32(d + 10), infoSize = Le32(d + 14);
  if (infoSize < 40 || 14 + size_t(infoSize) > size) fail("taille d'en-tête incorrecte");
  int32_t w = int32_t(Le32(d + 18)), h = int32_t(Le32(d + 22));
  uint16_t planes = Le16(d + 26), bpp = Le16(d + 28);
  uint32_t compression = Le32(d + 30), clrUsed = Le32(d + 46);
  if (planes != 1) fail("nombre de plans différent de 1");
  // A negative height marks rows stored top-down. The lower bound also keeps the negation of h
  // below from overflowing.
  if (w <= 0 || h == 0 || w > 16384 || h > 16384 || h < -16384) fail("dimensions incorrectes");
  if (bpp != 8 && bpp != 24 && bpp != 32) fail("seuls 8, 24 et 32 bits par pixel sont lus");
  if (compression != 0 && !(bpp == 32 && compression == 3)) fail("données compressées non lues");
  if (bpp == 8) {
    // Zero means the full table of 256 entries, 4 bytes each: with a 40-byte info header, the
    // pixels may start no earlier than 14 + 40 + 1024 = 1078.
    uint32_t colours = clrUsed ? clrUsed : 256;
    if (colours > 256 || 14 + size_t(infoSize) + size_t(colours) * 4 > offBits) fail("palette trop grande");
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits make 120 bits, rounded up to 4 words, 16
  // bytes.
  size_t rowBytes = ((size_t(w) * bpp + 31) / 32) * 4;
  size_t rows = size_t(h < 0 ? -h : h);
  // The offset is tested first, so that the subtraction cannot wrap.
  if (offBits > size || rowBytes * rows > size - offBits) fail("pixels tronqués");
  format = bpp == 8 ? pf8bit : bpp == 24 ? pf24bit : pf32bit;
}

}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t w, int32_t h) {
  FSurface.Resize(w, h, 0);
  if (FCanvas) SelectObject(FCanvas.get(), this);
}

void TBitmap::Assign(const TBitmap* other) {
  if (other == this) return;
  // A null source empties the bitmap but leaves its pixel format as it was.
  if (!other) {
    SetSize(0, 0);
    return;
  }
  FSurface = other->FSurface;
  FPixelFormat = other->FPixelFormat;
  if (FCanvas) SelectObject(FCanvas.get(), this);
}

void TBitmap::LoadFromBMPData(const uint8_t* data, size_t size, std::string_view what) {
  std::string name(what);
  TPixelFormat format = pfDevice;
  // Throws before the surface is touched, so refused data leaves the old image in place.
  CheckBMP(data, size, name, format);
  SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
  // The 1 has SDL close the stream, also when loading fails.
  SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
  if (!loaded) throw EResourceError("image \"" + name + "\" illisible");
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!conv) throw EResourceError("image \"" + name + "\" impossible à convertir");
  FSurface.Resize(conv->w, conv->h);
  SDL_LockSurface(conv);
  for (int y = 0; y < conv->h; ++y) {
    // The pitch may exceed the width times 4, hence the copy row by row.
    const auto* row = static_cast<const uint8_t*>(conv->pixels) + size_t(y) * size_t(conv->pitch);
    std::memcpy(FSurface.Row(y), row, size_t(conv->w) * 4);
    for (int x = 0; x < conv->w; ++x) FSurface.Row(y)[x] &= 0x00FFFFFFu;
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  // Records the depth of the source data; the stored pixels are 32-bit whatever it was.
  FPixelFormat = format;
  if (FCanvas) SelectObject(FCanvas.get(), this);
}

void TBitmap::LoadFromResourceName(std::string_view name) {
  auto bytes = FindResource(name);
  LoadFromBMPData(bytes.data(), bytes.size(), name);
}

TCanvas& TBitmap::Canvas() {
  // Made on first use; the methods that change the surface reselect the bitmap only once a canvas
  // exists.
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    SelectObject(FCanvas.get(), this);
  }
  return *FCanvas;
}

}  // namespace plat
