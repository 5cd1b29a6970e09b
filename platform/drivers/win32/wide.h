// UTF-16 for the Windows API, read from and written to the platform's UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/utf8.h"

namespace plat {

// The text as UTF-16, read as NextChar reads it (stray bytes as Latin-1).
inline std::wstring ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextChar(text, i);
    if (cp >= 0x10000) {
      out += wchar_t(0xD800 + ((cp - 0x10000) >> 10));
      out += wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += wchar_t(cp);
    }
  }
  return out;
}

// UTF-8 from UTF-16; a lone surrogate becomes U+FFFD.
inline std::string FromWide(std::wstring_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    AppendUTF8(out, c);
  }
  return out;
}

}  // namespace plat
