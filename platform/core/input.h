// What the back ends report and the controls read: key codes, shift and button
// flags, and cursor ids. It sits below the back-end seam, so a back end needs
// nothing of the controls.
#pragma once

#include <cstdint>

namespace plat {

enum TShiftFlag : uint32_t {
  ssShift = 1u << 0,
  ssAlt = 1u << 1,
  ssCtrl = 1u << 2,
  ssLeft = 1u << 3,
  ssRight = 1u << 4,
  ssMiddle = 1u << 5,
  ssDouble = 1u << 6,
};
using TShiftState = uint32_t;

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

// Cursor ids: 0 the control's default, negative numbers the system's own cursors.
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

// The cursors every system has, which a back end shows for the system's own
// cursor ids: the one rule of which id means which, in one place.
enum class TStandardCursor : uint8_t { Arrow, Hand, IBeam, Cross, Wait, Blank };
constexpr int kStandardCursorCount = 6;
// Any other id shows the arrow.
TStandardCursor StandardCursorOf(TCursor index);

}  // namespace plat
