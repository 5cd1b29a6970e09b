// Cursor pictures as bit planes.
#include "platform/core/cursor_image.h"

#include <algorithm>

namespace plat {

// Packs a picture of one byte per pixel into two bit planes of the size asked for. Whatever the
// picture does not cover stays transparent.
TCursorPlanes CursorPlanes(const TCursorImage& image, int32_t width, int32_t height, int32_t rowAlign) {
  TCursorPlanes p;
  p.Width = std::max(0, width);
  p.Height = std::max(0, height);
  const int32_t align = std::max(1, rowAlign);
  // Rounds the row up to whole groups of align bytes: width 17 with align 2 gives (17 + 15) / 16 *
  // 2 = 4 bytes.
  p.Stride = (p.Width + 8 * align - 1) / (8 * align) * align;
  p.Shape.assign(size_t(p.Stride) * size_t(p.Height), 0);
  p.Black.assign(p.Shape.size(), 0);
  const int32_t w = std::min(p.Width, image.Width), h = std::min(p.Height, image.Height);
  // Too few pixels for the stated size yields blank planes, before the loop could read past the
  // string.
  if (image.Pixels.size() < size_t(std::max(0, image.Width)) * size_t(std::max(0, image.Height))) return p;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const char px = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
      const size_t byte = size_t(y) * size_t(p.Stride) + size_t(x / 8);
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (px != 0) p.Shape[byte] |= bit;
      if (px == 1) p.Black[byte] |= bit;
    }
  return p;
}

}  // namespace plat
