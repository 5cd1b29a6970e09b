# Writes a C++ source that holds each file of FILES as a named byte array.
# For a program that fetches the art for larger scales only when the screen
# asks (the page), each file of LATER gets a slot of its size instead, zeros
# until it is filled: zeros take no room in the program file, a slot never
# filled reads as a picture that is not there, and web_art_slots() lists them.
set(body "// Generated at build time from resources/ and the window layouts.\n#include <cstddef>\n#include <cstdint>\n#include <string_view>\n\nnamespace plat {\nstruct TEmbeddedResource { std::string_view Name; const uint8_t* Data; size_t Size; };\n")
set(table "")
set(slots "")
set(i 0)
string(REPLACE "|" ";" FILES "${FILES}")
string(REPLACE "|" ";" LATER "${LATER}")
foreach(f IN LISTS FILES)
  get_filename_component(name ${f} NAME)
  file(READ ${f} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  # One string of escapes: compilers take a long string far faster, and in far
  # less memory, than a list of as many numbers.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" bytes "${hex}")
  # The art for other scales (name@2x.bmp) goes to a section of its own, which
  # the linker puts after all the rest: the pages the kernel reads around what
  # every start reads hold none of it. Every array starts on 16 bytes, so that
  # pixel rows stored as the program's own pixels can be read where they lie.
  set(place "")
  if(name MATCHES "@[0-9]+x\\.")
    set(place "__attribute__((section(\".lrodata\"))) ")
  endif()
  string(APPEND body "alignas(16) static const uint8_t kRes${i}[] ${place}= \"${bytes}\";\n")
  string(APPEND table "  {\"${name}\", kRes${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
foreach(f IN LISTS LATER)
  get_filename_component(name ${f} NAME)
  file(SIZE ${f} size)
  string(APPEND body "alignas(16) static uint8_t kRes${i}[${size}];\n")
  string(APPEND table "  {\"${name}\", kRes${i}, ${size}},\n")
  string(APPEND slots "  {\"${name}\", kRes${i}, ${size}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "extern const TEmbeddedResource kEmbeddedResources[];\nextern const size_t kEmbeddedResourceCount;\nconst TEmbeddedResource kEmbeddedResources[] = {\n${table}  {\"\", nullptr, 0}};\nconst size_t kEmbeddedResourceCount = ${i};\n}  // namespace plat\n")
if(LATER)
  string(APPEND body "\n// The slots the page fills: name, where, how many bytes; a null name ends them.\nstruct TWebArtSlot { const char* Name; uint8_t* Data; size_t Size; };\nusing namespace plat;\nstatic const TWebArtSlot kSlots[] = {\n${slots}  {nullptr, nullptr, 0}};\nextern \"C\" __attribute__((used, visibility(\"default\"))) const TWebArtSlot* web_art_slots() { return kSlots; }\n")
endif()
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
