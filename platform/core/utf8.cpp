// Reading and writing UTF-8.
#include "platform/core/utf8.h"

namespace plat {

// Decodes and encodes UTF-8 so that any byte string can be read. NextChar moves on by at least one
// byte per call, which lets ToUTF8 run to the end while passing each code point to AppendUTF8. It
// reads s[i] unchecked, so i must be below s.size().
uint32_t NextChar(std::string_view s, size_t& i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int len = 0;
  // min is the smallest code point that needs the length found. The bytes C0 80 decode to 0, below
  // 0x80, so they are read as two separate characters.
  uint32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
  if (len == 0 || i + size_t(len) > s.size()) {
    ++i;
    return c;
  }
  for (int k = 1; k < len; ++k) {
    uint8_t cc = b(i + size_t(k));
    if ((cc & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so a valid character right after a broken sequence is
      // still read whole.
      ++i;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return c;
  }
  i += size_t(len);
  return cp;
}

void AppendUTF8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // 0xE9 becomes C3 A9: its top two bits go in the first byte, its low six in the second.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string ToUTF8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) AppendUTF8(out, NextChar(s, i));
  return out;
}

}  // namespace plat
