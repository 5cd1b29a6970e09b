// The least a page can do: a navy 652 x 423 canvas from WebAssembly, the floor the game's start-up is measured against.
#include <emscripten.h>

#include <cstdint>
#include <vector>

EM_JS(void, floor_present, (const void* rgba, int width, int height), {
  var c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  document.body.appendChild(c);
  c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height), 0, 0);
});

int main() {
  constexpr int kWidth = 652, kHeight = 423;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF800000u);  // R 0, G 0, B 128, opaque
  floor_present(pixels.data(), kWidth, kHeight);
  return 0;
}
