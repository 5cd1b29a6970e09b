// The screen's cursor table, and the reader of the program's text cursor pictures.
#include "platform/ui/screen.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/ui/application.h"

namespace plat {

// Keeps a table from cursor indexes to back-end handles and turns text drawings into cursor
// images. A lookup that misses the table falls back to a system cursor, and showing a cursor
// compares it with the handle last sent, so repeats stay off the back end. The table owns its
// handles: they are destroyed when replaced, when removed and when the screen goes. Loading does
// not touch the table: it finds a resource, parses it, enlarges it if needed and returns a handle
// that the caller may enter.
TScreen::~TScreen() {
  for (auto& [index, handle] : FCursors) FBackend.DestroyCursor(handle);
}

TCursorHandle TScreen::Cursors(int index) const {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) return it->second;
  // A missing negative index is looked up as a standard cursor; a missing index of zero or more
  // gives the arrow.
  return FBackend.SystemCursor(StandardCursorOf(static_cast<TCursor>(index < 0 ? index : crArrow)));
}

void TScreen::SetCursors(int index, TCursorHandle cursor) {
  auto it = FCursors.find(index);
  if (it != FCursors.end()) {
    // Setting the same handle again must stop here, or the lines below would destroy it and then
    // store it dead.
    if (it->second == cursor) return;
    FBackend.DestroyCursor(it->second);
    FCursors.erase(it);
  }
  if (cursor) FCursors[index] = cursor;
  OnChange.Call();
}

void TScreen::ShowCursor(int index) {
  TCursorHandle h = Cursors(index == crDefault ? crArrow : index);
  if (!h) h = FBackend.SystemCursor(TStandardCursor::Arrow);
  if (h == FShown) return;
  FShown = h;
  FBackend.SetCursor(h);
}

namespace {

// Each pixel of a cursor becomes a k x k block; the hot spot goes to the
// middle of its pixel's block, as in the drawings made for each scale.
TCursorImage EnlargeCursor(const TCursorImage& from, int32_t k) {
  TCursorImage to;
  to.Width = from.Width * k;
  to.Height = from.Height * k;
  // With k = 3 a hot spot at 4 becomes 13, the middle of the block 12 to 14; with k = 2 it becomes
  // 9, the second pixel of its block.
  to.HotX = from.HotX * k + k / 2;
  to.HotY = from.HotY * k + k / 2;
  to.Pixels.resize(size_t(to.Width) * size_t(to.Height));
  for (int32_t y = 0; y < to.Height; ++y)
    for (int32_t x = 0; x < to.Width; ++x)
      to.Pixels[size_t(y) * size_t(to.Width) + size_t(x)] = from.Pixels[size_t(y / k) * size_t(from.Width) + size_t(x / k)];
  return to;
}

}  // namespace

std::optional<TCursorImage> ReadCursorFile(std::string_view text) {
  std::vector<std::string> rows;
  while (!text.empty()) {
    // Without a newline, find gives npos, so the end is cut to the text's length; the removal
    // below is cut likewise.
    size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(std::move(line));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  TCursorImage image;
  if (rows.empty() || std::sscanf(rows.front().c_str(), "hotspot %d %d", &image.HotX, &image.HotY) != 2)
    return std::nullopt;
  rows.erase(rows.begin());
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  if (rows.empty()) return std::nullopt;
  image.Height = static_cast<int32_t>(rows.size());
  for (const auto& r : rows) image.Width = std::max<int32_t>(image.Width, static_cast<int32_t>(r.size()));
  // Starts all clear, so rows shorter than the widest need no padding.
  image.Pixels.assign(size_t(image.Width) * size_t(image.Height), '\0');
  for (int32_t y = 0; y < image.Height; ++y)
    for (size_t x = 0; x < rows[size_t(y)].size(); ++x) {
      char c = rows[size_t(y)][x];
      image.Pixels[size_t(y) * size_t(image.Width) + x] = c == 'X' ? 1 : c == '.' ? 2 : 0;
    }
  return image;
}

TCursorHandle LoadCursor(std::string_view name) {
  if (!Application) return 0;
  TBackend& backend = Application->Backend();
  if (TCursorHandle own = backend.ResourceCursor(name)) return own;
  std::string file;
  for (char c : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  file += ".cursor";
  // The drawing for the display's scale, or else the plain one enlarged.
  const int32_t scale = std::max(1, backend.DisplayScale());
  // Stays 1 when a drawing for this scale is found, which must not be enlarged again.
  int32_t enlarge = 1;
  auto data = scale > 1 ? TryFindResource(ScaledResourceName(file, scale)) : std::span<const uint8_t>();
  if (!data.data()) {
    data = TryFindResource(file);
    enlarge = scale;
  }
  if (!data.data()) return 0;
  auto image = ReadCursorFile({reinterpret_cast<const char*>(data.data()), data.size()});
  if (!image) return 0;
  if (enlarge > 1) *image = EnlargeCursor(*image, enlarge);
  return backend.CreateCursor(*image);
}

}  // namespace plat
