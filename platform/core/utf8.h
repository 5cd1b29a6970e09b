// The one reading of the program's texts: UTF-8, with stray bytes taken as Latin-1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Decodes the character at s[i] and moves i past it. A byte that does not
// start a well-formed sequence (overlong, surrogate, cut short) is taken as a
// Latin-1 character on its own, so every byte string reads as some text.
uint32_t NextChar(std::string_view s, size_t& i);

// Appends the UTF-8 form of a code point.
void AppendUTF8(std::string& out, uint32_t cp);

// The text as well-formed UTF-8: stray bytes become the Latin-1 characters
// that NextChar reads them as.
std::string ToUTF8(std::string_view s);

}  // namespace plat
