// Control notifications, key codes and the message record that carries them.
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

// Virtual-key codes.
enum : uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_APPS = 0x5D,  // the menu key
  VK_F1 = 0x70,
  VK_F4 = 0x73,
  VK_F10 = 0x79,
};

}  // namespace plat
