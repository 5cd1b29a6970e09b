// Control notifications and the message record that carries them.
#pragma once

#include <cstdint>

namespace plat {

struct TMessage {
  uint32_t Msg = 0;
  intptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// Notifications between controls. Where a control is carried, it is in LParam.
enum : uint32_t {
  CM_BASE = 0xB000,
  CM_ENABLEDCHANGED = CM_BASE + 3,
  CM_COLORCHANGED = CM_BASE + 4,
  CM_FONTCHANGED = CM_BASE + 5,
  CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_MOUSEENTER = CM_BASE + 19,
  CM_MOUSELEAVE = CM_BASE + 20,
  CM_DIALOGKEY = CM_BASE + 21,
  CM_DIALOGCHAR = CM_BASE + 22,
  CM_FOCUSCHANGED = CM_BASE + 23,
  CM_SHOWHINTCHANGED = CM_BASE + 26,
  CM_PARENTSHOWHINTCHANGED = CM_BASE + 27,
  CM_TEXTCHANGED = CM_BASE + 36,
  CM_CURSORCHANGED = CM_BASE + 45,
};

// The key-data bit of a key message that says Alt was held.
constexpr intptr_t KF_ALTDOWN_BIT = intptr_t(1) << 29;

}  // namespace plat
