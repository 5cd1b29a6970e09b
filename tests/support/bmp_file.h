// Small BMP files written field by field, for testing the decoder on layouts the art does not use.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace testutil {

struct TBMPFile {
  int32_t Width = 0, Height = 0;  // a negative height stores the rows top-down
  uint16_t Bits = 24;             // 8, 24 or 32
  uint32_t InfoSize = 40;
  uint32_t Compression = 0;       // 3: 32-bit pixels with colour masks
  uint32_t Masks[3] = {0xFF0000, 0xFF00, 0xFF};  // red, green, blue (with Compression 3)
  uint32_t ClrUsed = 0;           // palette entries stored (8 bits; 0 stores 256)
  std::vector<uint32_t> Palette;  // 0xRRGGBB
  std::vector<uint32_t> Pixels;   // top row first: palette indices (8 bits), else 0xRRGGBB
  uint8_t Unused = 0x7F;          // the fourth byte of 32-bit pixels without masks
  uint32_t Gap = 0;               // bytes between the header and the pixels

  // The file, with every padding byte and unused pixel byte set to junk that a
  // careless decoder would show.
  std::vector<uint8_t> Bytes() const {
    const int32_t rows = Height < 0 ? -Height : Height;
    const size_t rowBytes = (size_t(Width) * Bits + 31) / 32 * 4;
    const size_t masks = Compression == 3 && InfoSize == 40 ? 12 : 0;
    const size_t colours = Bits == 8 ? (ClrUsed ? ClrUsed : 256) : 0;
    const size_t offBits = 14 + InfoSize + masks + colours * 4 + Gap;
    std::vector<uint8_t> b(offBits + rowBytes * size_t(rows), 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, uint32_t(b.size()));
    put32(10, uint32_t(offBits));
    put32(14, InfoSize);
    put32(18, uint32_t(Width));
    put32(22, uint32_t(Height));
    b[26] = 1;
    b[28] = uint8_t(Bits);
    put32(30, Compression);
    put32(46, ClrUsed);
    if (Compression == 3)
      for (int c = 0; c < 3; ++c) put32(54 + 4 * size_t(c), Masks[c]);
    for (size_t i = 0; i < colours; ++i) {
      uint32_t rgb = i < Palette.size() ? Palette[i] : 0;
      uint8_t* e = &b[14 + InfoSize + masks + 4 * i];
      e[0] = uint8_t(rgb), e[1] = uint8_t(rgb >> 8), e[2] = uint8_t(rgb >> 16), e[3] = 0x5A;
    }
    for (int32_t y = 0; y < rows; ++y) {
      uint8_t* row = &b[offBits + rowBytes * size_t(Height < 0 ? y : rows - 1 - y)];
      std::memset(row, 0xAB, rowBytes);
      for (int32_t x = 0; x < Width; ++x) {
        uint32_t v = Pixels[size_t(y) * size_t(Width) + size_t(x)];
        if (Bits == 8) {
          row[x] = uint8_t(v);
        } else if (Bits == 24) {
          uint8_t* p = row + 3 * size_t(x);
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
        } else {
          uint32_t r = v >> 16 & 0xFF, g = v >> 8 & 0xFF, bl = v & 0xFF;
          uint32_t packed = 0x7F7F7F7Fu & ~(Masks[0] | Masks[1] | Masks[2]);
          if (Compression == 3)
            packed |= r * (Masks[0] & -Masks[0]) | g * (Masks[1] & -Masks[1]) | bl * (Masks[2] & -Masks[2]);
          else
            packed = uint32_t(Unused) << 24 | v;
          std::memcpy(row + 4 * size_t(x), &packed, 4);
        }
      }
    }
    return b;
  }
};

}  // namespace testutil
