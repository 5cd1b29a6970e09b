// The BMP decoder against SDL's loader, which the program used before it had its
// own: the same pixels for the program's art and for every layout both read,
// and the same refusal of a pixel outside its palette.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_file.h"
#include "platform/draw/canvas.h"
#include "platform/core/errors.h"
#include "platform/core/resources.h"

namespace {

using namespace plat;
using testutil::TBMPFile;

// SDL's reading of the data as the program did it: loaded, converted to
// 0x00RRGGBB. False when SDL refuses the data.
bool DecodeWithSDL(const std::vector<uint8_t>& data, TSurface& out) {
  // The stream reads straight from the caller's bytes, so they must stay alive through the load;
  // the final 1 has SDL close the stream itself, on failure too.
  SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(data.data(), int(data.size())), 1);
  if (!loaded) return false;
  // SDL's RGB888 is a 32-bit format with an unused top byte, so each pixel can be read as one
  // uint32_t whatever the depth of the source.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!conv) return false;
  out.Resize(conv->w, conv->h);
  for (int y = 0; y < conv->h; ++y) {
    // The pitch counts bytes and may exceed the row's width, so the row offset is added to a byte
    // pointer before the cast.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
    // The unused top byte is masked off, leaving only colour to compare.
    for (int x = 0; x < conv->w; ++x) out.Row(y)[x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(conv);
  return true;
}

void ExpectSamePixels(const std::vector<uint8_t>& data) {
  TSurface want;
  ASSERT_TRUE(DecodeWithSDL(data, want)) << SDL_GetError();
  TBitmap bmp;
  bmp.LoadFromBMPData(data.data(), data.size(), "case");
  // Equal sizes are asserted first because the loop below uses one index for both pixel arrays.
  ASSERT_EQ(bmp.Width(), want.Width);
  ASSERT_EQ(bmp.Height(), want.Height);
  // Differing pixels are counted, so a bad decode gives one failure with a total instead of one
  // per pixel.
  size_t differ = 0;
  for (size_t i = 0; i < want.Pixels.size(); ++i) differ += bmp.Surface().Pixels[i] != want.Pixels[i];
  EXPECT_EQ(differ, 0u);
}

TEST(BitmapAgainstSDL, TheProgramsArt) {
  for (const char* name : {"cards.bmp", "logo.bmp", "icon.bmp"}) {
    SCOPED_TRACE(name);
    auto bytes = FindResource(name);
    ExpectSamePixels(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
}

TEST(BitmapAgainstSDL, CraftedLayouts) {
  struct Case {
    const char* Name;
    int32_t Width, Height;
    uint16_t Bits;
    uint32_t Compression, InfoSize, ClrUsed;
    uint32_t Masks[3];
  };
  // A negative height means rows stored top-down, and compression 3 means the channel masks are
  // given explicitly.
  const Case cases[] = {
      {"8-bit, short palette, padded rows, bottom-up", 5, 3, 8, 0, 40, 7, {}},
      {"8-bit, 256 colours, top-down", 4, -3, 8, 0, 40, 0, {}},
      {"8-bit, V5 header", 6, 2, 8, 0, 124, 16, {}},
      {"24-bit, padded rows, bottom-up", 5, 3, 24, 0, 40, 0, {}},
      {"24-bit, top-down", 1, -4, 24, 0, 40, 0, {}},
      {"32-bit XRGB", 3, 3, 32, 0, 40, 0, {}},
      {"32-bit, BGRX masks after the header", 3, 2, 32, 3, 40, 0, {0xFF00, 0xFF0000, 0xFF000000}},
      {"32-bit, XBGR masks in a V4 header, top-down", 2, -2, 32, 3, 108, 0, {0xFF, 0xFF00, 0xFF0000}},
      {"32-bit, XRGB masks in a V5 header", 2, 2, 32, 3, 124, 0, {0xFF0000, 0xFF00, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TBMPFile f;
    f.Width = c.Width, f.Height = c.Height, f.Bits = c.Bits, f.Compression = c.Compression;
    f.InfoSize = c.InfoSize, f.ClrUsed = c.ClrUsed;
    if (c.Compression == 3)
      for (int i = 0; i < 3; ++i) f.Masks[i] = c.Masks[i];
    uint32_t colours = c.ClrUsed ? c.ClrUsed : 256;
    // The multiplier is odd, so no two entries share a colour and a wrong index shows up as a
    // wrong pixel; entry 1 is 0x071523.
    for (uint32_t i = 0; i < colours; ++i) f.Palette.push_back(i * 0x010305u * 7 % 0x1000000u);
    size_t n = size_t(c.Width) * size_t(c.Height < 0 ? -c.Height : c.Height);
    // The remainder keeps each index inside the palette: with 7 colours the indices run 0, 5, 3,
    // 1, 6, 4, 2 and repeat.
    for (size_t i = 0; i < n; ++i)
      f.Pixels.push_back(c.Bits == 8 ? uint32_t(i * 5 % colours) : uint32_t(i * 0x1F3A5B % 0x1000000));
    ExpectSamePixels(f.Bytes());
  }
}

TEST(BitmapAgainstSDL, BothRefuseAPixelOutsideThePalette) {
  TBMPFile f;
  f.Width = 2, f.Height = 1, f.Bits = 8, f.ClrUsed = 2;
  f.Palette = {0xFF0000, 0x00FF00};
  // Index 2 is the first one past a palette of two entries.
  f.Pixels = {0, 2};
  auto data = f.Bytes();
  TSurface ignored;
  EXPECT_FALSE(DecodeWithSDL(data, ignored));
  TBitmap bmp;
  EXPECT_THROW(bmp.LoadFromBMPData(data.data(), data.size(), "case"), EResourceError);
}

}  // namespace
