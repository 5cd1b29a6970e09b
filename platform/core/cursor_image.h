// A two-colour cursor picture, and the bit planes systems build cursors from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Per pixel 0 transparent, 1 black, 2 white.
struct TCursorImage {
  int32_t Width = 0, Height = 0;
  int32_t HotX = 0, HotY = 0;
  std::string Pixels;
};

// The picture as two planes of Width x Height bits (cut or padded to that
// size), rows of Stride bytes, the leftmost pixel in the highest bit: Shape
// where the picture shows, Black where it is black. A system's masks are
// these or their complements.
struct TCursorPlanes {
  int32_t Width = 0, Height = 0, Stride = 0;
  std::vector<uint8_t> Shape, Black;
};
// rowAlign: the bytes a row is padded to (1 for 8-pixel rows, 2 for 16).
TCursorPlanes CursorPlanes(const TCursorImage& image, int32_t width, int32_t height, int32_t rowAlign);

}  // namespace plat
