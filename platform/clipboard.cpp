// The clipboard object over the back end's clipboard.
#include "clipboard.h"

#include <string>

#include "forms.h"

namespace plat {

namespace {

// The desktop takes UTF-8; the program's texts are UTF-8 with stray bytes
// read as Latin-1 (as the text engine draws them), so those are converted.
std::string ToUTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool ok = n > 0 && i + n <= s.size();
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n == 2) ok = b >= 0xC2;  // no overlong forms
    if (ok) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
      ++i;
    }
  }
  return out;
}

}  // namespace

void TClipboard::SetAsText(std::string_view text) {
  if (!Application || !Application->Backend().SetClipboardText(ToUTF8(text)))
    throw EClipboardException("Ne peut ouvrir le Presse-papiers");
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace plat
