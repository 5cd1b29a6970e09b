// The system's cursor ids as the cursors every system has.
#include "platform/core/input.h"

namespace plat {

TStandardCursor StandardCursorOf(TCursor index) {
  switch (index) {
    case crHandPoint: return TStandardCursor::Hand;
    case crIBeam: return TStandardCursor::IBeam;
    case crCross: return TStandardCursor::Cross;
    case crHourGlass: return TStandardCursor::Wait;
    case crNone: return TStandardCursor::Blank;
    default: return TStandardCursor::Arrow;
  }
}

}  // namespace plat
