// Bitmaps: the BMP layouts the decoder reads, what it refuses and why, and copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "platform/draw/canvas.h"
#include "platform/core/errors.h"

namespace {

using namespace plat;
using testutil::TBMPFile;

// A 2 x 2, 24-bit BMP, bottom-up: red, white over blue, green.
std::vector<uint8_t> TinyBMP() {
  // Pixels are listed with the top row first whichever way the file stores them, so entry y *
  // Width + x is the colour expected at (x, y).
  TBMPFile f;
  f.Width = 2, f.Height = 2;
  f.Pixels = {0xFF0000, 0xFFFFFF, 0x0000FF, 0x00FF00};
  return f.Bytes();
}

// Besides decoding, this checks that Assign copies deeply: the source is overwritten after the
// copy and the copy must still read red.
TEST(Bitmap, LoadsTwentyFourBitAndCopiesOnAssign) {
  auto data = TinyBMP();
  TBitmap bmp;
  bmp.LoadFromBMPData(data.data(), data.size(), "tiny");
  ASSERT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Surface().At(0, 0), RGBPixel(255, 0, 0));  // top row came last in the file
  EXPECT_EQ(bmp.Surface().At(0, 1), RGBPixel(0, 0, 255));
  TBitmap copy;
  copy.Assign(&bmp);
  bmp.Surface().Pixels[0] = 0;
  EXPECT_EQ(copy.Surface().At(0, 0), RGBPixel(255, 0, 0));
}

// The strip must be 17 tiles of 80 by 70, one back and 16 faces, hence 1360 pixels across. Art
// with other dimensions would leave the board drawing from the wrong offsets.
TEST(Bitmap, EmbeddedArtHasItsFormats) {
  TBitmap strip, logo;
  strip.LoadFromResourceName("cards.bmp");
  logo.LoadFromResourceName("logo.bmp");
  EXPECT_EQ(strip.Width(), 1360);
  EXPECT_EQ(strip.Height(), 70);
  EXPECT_EQ(strip.PixelFormat(), pf24bit);
  EXPECT_EQ(logo.Width(), 185);
  EXPECT_EQ(logo.Height(), 119);
  EXPECT_EQ(logo.PixelFormat(), pf8bit);
}

// Layouts that programs write, each read back to the colours it holds. Rows
// of odd widths carry padding, and unused bytes hold junk.
struct TLayoutCase {
  const char* Name;
  TBMPFile File;
  // The format the bitmap must report after loading; it follows the file's depth, even when a
  // palette or masks were used to get the colours.
  TPixelFormat Format;
};

std::vector<TLayoutCase> LayoutCases() {
  const std::vector<uint32_t> six = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
  // Builds a 3-pixel-wide file. A negative height asks for top-down rows, a positive one for
  // bottom-up; the expected picture is the same for both.
  auto make = [&](int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t infoSize = 40) {
    TBMPFile f;
    f.Width = 3, f.Height = h, f.Bits = bits, f.Compression = compression, f.InfoSize = infoSize;
    f.Pixels = six;
    return f;
  };
  TBMPFile shortPalette = make(2, 8);
  shortPalette.ClrUsed = 3;
  shortPalette.Palette = {0x808000, 0x000080, 0xC0C0C0};
  // With 8 bits the entries are palette indices: the first one, 2, stands for Palette[2],
  // 0xC0C0C0.
  shortPalette.Pixels = {2, 1, 0, 0, 2, 1};
  TBMPFile fullPalette = make(-2, 8);
  fullPalette.Palette.assign(256, 0);
  // The highest index a byte can hold, so a full palette is exercised up to its last entry.
  fullPalette.Palette[255] = 0xFFFF00;
  fullPalette.Palette[7] = 0x00FFFF;
  fullPalette.Pixels = {255, 7, 0, 7, 255, 255};
  // Compression 3 means that masks place the channels. Here red sits in the second byte, green in
  // the third and blue in the fourth, so a decoder that ignored the masks would get different
  // colours.
  TBMPFile bgrx = make(2, 32, 3);
  bgrx.Masks[0] = 0xFF00, bgrx.Masks[1] = 0xFF0000, bgrx.Masks[2] = 0xFF000000;
  // A 108-byte header carries the masks within itself. Red is in the lowest byte here, the reverse
  // of the usual blue-first order.
  TBMPFile v4 = make(-2, 32, 3, 108);
  v4.Masks[0] = 0xFF, v4.Masks[1] = 0xFF00, v4.Masks[2] = 0xFF0000;
  return {
      {"8-bit, short palette, bottom-up", shortPalette, pf8bit},
      {"8-bit, 256 colours, top-down", fullPalette, pf8bit},
      {"24-bit, bottom-up", make(2, 24), pf24bit},
      {"24-bit, top-down", make(-2, 24), pf24bit},
      {"32-bit, unused byte not read", make(2, 32), pf32bit},
      {"32-bit, masks after the header", bgrx, pf32bit},
      {"32-bit, masks in a longer header, top-down", v4, pf32bit},
  };
}

TEST(Bitmap, ReadsEachLayoutToItsColours) {
  for (const TLayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.Name);
    auto data = c.File.Bytes();
    TBitmap bmp;
    bmp.LoadFromBMPData(data.data(), data.size(), "case");
    ASSERT_EQ(bmp.Width(), 3);
    ASSERT_EQ(bmp.Height(), 2);
    EXPECT_EQ(bmp.PixelFormat(), c.Format);
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        uint32_t v = c.File.Pixels[size_t(y * 3 + x)];
        // 8-bit cases go through the palette to find the expected colour; the others list it
        // directly.
        TPixel want = c.File.Bits == 8 ? c.File.Palette[v] : v;
        EXPECT_EQ(bmp.Surface().At(x, y), want) << x << "," << y;
      }
  }
}

// Data that lasts (the program's own) is read where it lies when its rows are
// device pixels, and decoded otherwise; either way the same colours.
TEST(Bitmap, LastingDataIsReadInPlaceOnlyWhenItsRowsArePixels) {
  // With 14 + 40 bytes of headers, a gap of 10 starts the pixels at offset 64 and a gap of 9 at
  // 63, which is off a 4-byte boundary. The unused byte is 0 because a row read in place is
  // compared as it lies in memory.
  auto make = [](int32_t h, uint16_t bits, uint32_t gap) {
    TBMPFile f;
    f.Width = 3, f.Height = h, f.Bits = bits, f.Unused = 0, f.Gap = gap;
    f.Pixels = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    return f;
  };
  struct {
    const char* Name;
    TBMPFile File;
    bool InPlace;
  } cases[] = {
      {"32-bit, top-down, rows on 4 bytes", make(-2, 32, 10), true},
      {"32-bit, bottom-up", make(2, 32, 10), false},
      {"32-bit, top-down, rows off 4 bytes", make(-2, 32, 9), false},
      {"24-bit, top-down", make(-2, 24, 10), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // On 16 bytes, as the program's embedded data is.
    alignas(16) uint8_t stored[256] = {};
    auto bytes = c.File.Bytes();
    ASSERT_LE(bytes.size(), sizeof stored);
    std::copy(bytes.begin(), bytes.end(), stored);
    // Declared after the stored bytes and so destroyed before them: a borrowed surface points into
    // that memory and must not outlive it.
    TSurface out;
    EXPECT_EQ(ReadLastingBMP({stored, bytes.size()}, "case", out), c.InPlace);
    EXPECT_EQ(out.Borrowed(), c.InPlace);
    ASSERT_EQ(out.Width, 3);
    ASSERT_EQ(out.Height, 2);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(out.At(i % 3, i / 3), c.File.Pixels[size_t(i)]) << i;
  }
  std::vector<uint8_t> truncated = make(-2, 32, 10).Bytes();
  // One byte less is enough: the length has to be checked on the in-place path too, where no
  // decoding loop would notice the shortage.
  truncated.pop_back();
  TSurface out;
  EXPECT_THROW(ReadLastingBMP(truncated, "cut", out), EResourceError);
}

TEST(Bitmap, TruncatedOrInconsistentDataIsRefusedByName) {
  auto good = TinyBMP();
  struct Case {
    const char* why;
    size_t cut;                 // keep this many bytes (0: all)
    size_t at;                  // then patch a byte here
    uint8_t value;
  };
  // Each case damages the 70-byte file, 54 bytes of headers and two rows of 8, in one place.
  // Offset 28 holds the bit depth, 30 the compression and 18 the width.
  const Case cases[] = {
      {"pixels tronqués", 60, 0, 0},
      {"plus courte qu'un en-tête BMP", 20, 0, 0},
      {"pas un fichier BMP", 0, 0, 'X'},
      {"seuls 8, 24 et 32 bits par pixel", 0, 28, 4},
      {"données compressées", 0, 30, 1},
      {"dimensions incorrectes", 0, 18, 0},
  };
  for (const Case& c : cases) {
    auto data = good;
    if (c.cut) data.resize(c.cut);
    // Testing both fields lets a patch hit offset 0 with a non-zero value, or write 0 at a later
    // offset. Both zero means no patch.
    if (c.at || c.value) data[c.at] = c.value;
    TBitmap bmp;
    try {
      bmp.LoadFromBMPData(data.data(), data.size(), "cards.bmp");
      ADD_FAILURE() << "accepted: " << c.why;
    } catch (const EResourceError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("image \"cards.bmp\" refusée"), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
  }
}

// A refused load must leave the bitmap as it was, so each case first loads a good picture and
// looks for its red corner afterwards.
TEST(Bitmap, PixelsAndMasksThatCannotBeShownAreRefusedAndTheBitmapKept) {
  TBMPFile outside;
  outside.Width = 2, outside.Height = 1, outside.Bits = 8, outside.ClrUsed = 2;
  outside.Palette = {0xFF0000, 0x00FF00};
  // The palette has two entries, so index 1 is the last valid one and 2 is just past the end.
  outside.Pixels = {1, 2};
  auto masked = [](uint32_t r, uint32_t g, uint32_t b, uint32_t infoSize = 40) {
    TBMPFile f;
    f.Width = 1, f.Height = 1, f.Bits = 32, f.Compression = 3, f.InfoSize = infoSize;
    f.Masks[0] = r, f.Masks[1] = g, f.Masks[2] = b;
    f.Pixels = {0};
    return f;
  };
  std::vector<uint8_t> noMasks = masked(0xFF0000, 0xFF00, 0xFF).Bytes();
  noMasks.resize(58);  // the pixel right after the 40-byte header: no room for masks
  // Byte 10 is the low byte of the pixel offset. Set to 54, it makes the pixels start where the
  // masks would be; the 58 bytes kept are the headers and one 4-byte pixel.
  noMasks[10] = 54;
  struct Case {
    const char* why;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {"un pixel hors de la palette", outside.Bytes()},
      {"seuls les masques d'un octet entier", masked(0xF800, 0x7E0, 0x1F).Bytes()},
      {"masques de couleur superposés", masked(0xFF, 0xFF, 0xFF00).Bytes()},
      {"masques de couleur absents", masked(0xFF0000, 0xFF00, 0xFF, 64).Bytes()},
      {"masques de couleur absents", noMasks},
  };
  for (const Case& c : cases) {
    TBitmap bmp;
    auto tiny = TinyBMP();
    bmp.LoadFromBMPData(tiny.data(), tiny.size(), "tiny");
    try {
      bmp.LoadFromBMPData(c.data.data(), c.data.size(), "art.bmp");
      ADD_FAILURE() << "accepted: " << c.why;
    } catch (const EResourceError& e) {
      std::string what = e.what();
      EXPECT_NE(what.find("image \"art.bmp\" refusée : "), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
    EXPECT_EQ(bmp.Surface().At(0, 0), RGBPixel(255, 0, 0)) << c.why;
  }
}

}  // namespace
