// A bitmap's picture for each scale: the program's own drawing at that scale, or the pixels enlarged.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/draw/canvas.h"
#include "platform/core/errors.h"
#include "platform/core/resources.h"
#include "platform/core/system.h"

namespace plat {

namespace {

// Each pixel becomes a k x k block: flat areas stay exactly as they were.
void Enlarge(const TSurface& from, int32_t k, TSurface& to) {
  to.Resize(from.Width * k, from.Height * k);
  for (int32_t y = 0; y < from.Height; ++y) {
    TPixel* row = to.Row(y * k);
    for (int32_t x = 0; x < from.Width; ++x) std::fill(row + x * k, row + (x + 1) * k, from.At(x, y));
    for (int32_t i = 1; i < k; ++i) std::copy(row, row + to.Width, to.Row(y * k + i));
  }
}

// The resource drawn for the scale, when the program has one that fits the
// bitmap exactly; a drawing that does not is reported once and not used.
bool LoadDrawing(const std::string& name, const TSurface& logical, int32_t k, TSurface& to) {
  if (name.empty()) return false;
  std::string scaled = ScaledResourceName(name, k);
  auto bytes = TryFindResource(scaled);
  if (!bytes.data()) return false;
  TSurface drawing;
  bool fits = false, inUse = false;
  try {
    inUse = ReadLastingBMP(bytes, scaled, drawing);
    fits = drawing.Width == logical.Width * k && drawing.Height == logical.Height * k;
  } catch (const EResourceError&) {
  }
  if (!inUse) ReleaseEmbeddedBytes(bytes.data(), bytes.size());
  if (!fits) {
    std::fprintf(stderr, "mirandelle: l'image \"%s\" est illisible ou n'a pas %d fois la taille de \"%s\" ; "
                 "celle-ci est agrandie à sa place\n", scaled.c_str(), int(k), name.c_str());
    return false;
  }
  to = std::move(drawing);
  return true;
}

}  // namespace

TSurface& TBitmap::Surface() {
  PixelsChanged();
  return FSurface;
}

const TSurface& TBitmap::Picture(int32_t scale) const {
  if (scale <= 1) return FSurface;
  for (const auto& [k, picture] : FPictures)
    if (k == scale) return *picture;
  auto picture = std::make_shared<TSurface>();
  if (!LoadDrawing(FResourceName, FSurface, scale, *picture)) Enlarge(FSurface, scale, *picture);
  FPictures.emplace_back(scale, picture);
  return *picture;
}

void TBitmap::PixelsChanged() {
  FResourceName.clear();
  FPictures.clear();
}

void TBitmap::PixelsReplaced() {
  PixelsChanged();
  if (FCanvas) BindToBitmap(FCanvas.get(), this);
}

}  // namespace plat
