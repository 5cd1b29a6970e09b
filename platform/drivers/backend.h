// The seam to the display: OS windows, input, time, cursors, clipboard, message boxes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/cursor_image.h"
#include "platform/core/input.h"
#include "platform/core/scale.h"
#include "platform/draw/graphics.h"

namespace plat {

using TWindowId = uint32_t;
using TCursorHandle = uintptr_t;

enum class TWindowKind : uint8_t {
  Normal,   // a top-level window; decorated when it has a caption
  Popup,    // a menu: no decoration, above the others, no taskbar entry; while
            // one shows, every press on the screen comes to the program
  Tooltip,  // a hint window: as a popup, never takes the focus
};

struct TWindowParams {
  std::string Title;
  int32_t Width = 0, Height = 0;  // the whole OS window, frame included, in device pixels
  int32_t Scale = 1;              // device pixels per logical pixel that the window is drawn at
  bool Decorated = true;          // the desktop draws caption and border
  // What the desktop offers on a decorated window besides moving and closing it.
  bool MinimizeBox = true, MaximizeBox = true;
  bool Centered = false;
  int32_t X = 0, Y = 0;           // screen position when not centred
  TWindowKind Kind = TWindowKind::Normal;
};

struct TInputEvent {
  enum TKind : uint8_t {
    None,
    MouseMove,
    MouseDown,
    MouseUp,
    KeyDown,
    KeyUp,
    Char,        // a typed character (Text, Latin-1 in Code)
    SysChar,     // a character typed with Alt held, from the key itself
    WindowClose, // the desktop asks the window to close
    WindowExposed,
    WindowEnter,
    WindowLeave,
    WindowFocus,
    WindowBlur,
    WindowScale, // the window now shows at Scale; the back end has resized it to match
    // The system took the pointer during a press (its own menu, a move, another
    // program): the press ends as a release outside every window would end it.
    CaptureLost,
    // The keyboard went to another program while keys were held: they end as released.
    KeysReleased,
    // Menus and hints close: another program took the foreground, or the system
    // acts on a window (a press on its caption or frame, a move, its own menu).
    CancelPopups,
    // The user changed the system's colours: every window is drawn anew.
    ColorsChanged,
    Quit,
    ContextMenu, // the menu asked for at a point without a right click (a finger held still)
    // A screen reader acts on one of the window's accessible objects (Node):
    // its default action, or moving the focus to it.
    AccessAction,
    AccessFocus,
  };
  TKind Kind = None;
  // The window the event belongs to (0: none of the program's, as a press
  // outside every window while the pointer is held for a menu).
  TWindowId Window = 0;
  // A pointer event's point in device pixels: X, Y from the window's first
  // pixel (outside it while a press holds the pointer), and on the screen,
  // which finds the window under the pointer when that is another one.
  int32_t X = 0, Y = 0;
  int32_t ScreenX = 0, ScreenY = 0;
  uint8_t Button = 0;  // 0 left, 1 right, 2 middle
  uint16_t Key = 0;    // virtual-key code
  bool Repeat = false;
  uint32_t Shift = 0;  // ssShift, ssAlt, ssCtrl at the time of the event
  char Code = 0;
  int32_t Scale = 0;
  uint32_t Node = 0;  // the accessible object a screen reader acted on
};

// What a screen reader is told of a window: its objects, each with a role, a
// name, states, bounds and a default action. The program keeps them in its
// own words; a back end hands them to the system's accessibility interface.
// A menu is a window of its own (a pop-up) whose root has the Menu role and
// whose entries are MenuItems.
enum class TAccessRole : uint8_t { Window, Board, Card, Button, Link, Text, Menu, MenuItem };
enum TAccessState : uint32_t {
  asFocusable = 1u << 0,
  asFocused = 1u << 1,
  asPressed = 1u << 2,
  asDisabled = 1u << 3,
  asGone = 1u << 4,  // a card whose pair was found: it stays, empty, so the grid keeps its places
};
struct TAccessNode {
  uint32_t Id = 0;      // stable for the window's life; the window itself is its first node
  uint32_t Parent = 0;  // 0 for the window
  TAccessRole Role = TAccessRole::Text;
  std::string Name;
  uint32_t States = 0;
  TRect Bounds;         // in the window's device pixels
  std::string Action;   // the default action's name, empty for none
  // Cards are laid out in rows and columns (from 1); 0 elsewhere.
  int32_t Row = 0, Column = 0;
  friend bool operator==(const TAccessNode&, const TAccessNode&) = default;
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // Milliseconds on a clock that never goes back.
  virtual uint64_t NowMs() = 0;
  // The next input event without waiting; false when there is none.
  virtual bool PollEvent(TInputEvent& e) = 0;
  // Sleeps until input arrives or timeoutMs passes (negative: no limit).
  virtual bool WaitEvent(TInputEvent& e, int64_t timeoutMs) = 0;

  // The scale S that a new window is drawn at: device pixels per 96-dpi
  // logical pixel. Screen positions and sizes, pointer positions and window
  // sizes are device pixels. A window whose scale changes later reports it
  // with a WindowScale event.
  virtual int32_t DisplayScale() { return 1; }
  virtual TWindowId CreateWindow(const TWindowParams& params) = 0;
  virtual void DestroyWindow(TWindowId id) = 0;
  // Shows (and raises) or hides a window at once. A window shown takes the
  // keyboard. The platform orders hand-overs itself: a window that gives way
  // to another is hidden only after the other shows.
  virtual void ShowWindow(TWindowId id, bool visible) = 0;
  virtual void SetWindowTitle(TWindowId id, std::string_view title) = 0;
  // A window icon; pixels equal to the key colour are transparent.
  virtual void SetWindowIcon(TWindowId id, const TSurface& icon, TPixel transparentKey) = 0;
  // Screen position of the window's first pixel (the client's, when decorated).
  virtual TPoint WindowPosition(TWindowId id) = 0;
  // Lends the window's own pixel memory, when it has the platform's layout and
  // the window's size: the form then draws where the screen reads, and
  // presenting copies nothing. False: the form keeps pixels of its own.
  virtual bool LendPixels(TWindowId /*id*/, TSurface& /*pixels*/) { return false; }
  // While a menu is up, and until every button pressed meanwhile is up, every
  // press, move and release on the screen must come to the program (a press
  // outside its windows with Window 0). A system whose windows get only their
  // own (X without a window manager's help) takes the pointer here; elsewhere
  // the program hears of presses outside as losing the foreground. Answers
  // whether the pointer is held now: a let-go may have to wait for events
  // taken under the hold that the program has not read yet (they come first,
  // and the releases of their presses must come the same way); the platform
  // then asks again once it has read them.
  virtual bool HoldPointer(bool hold) { return hold; }
  // Sends the given rectangles of the window's pixels to the screen. The
  // pixels live as long as the window, so a back end may repaint from them.
  // False when the memory the window lent is gone (the system resized the
  // window): the form takes new pixels and paints them whole.
  virtual bool Present(TWindowId id, const TSurface& pixels, const TRegion& rects) = 0;

  // The system's own cursors.
  virtual TCursorHandle SystemCursor(TStandardCursor kind) = 0;
  virtual TCursorHandle CreateCursor(const TCursorImage& image) = 0;
  // A cursor that the program carries in the system's own resource format
  // (the "HAND" cursor of the Windows program); 0 when there is none, and
  // the platform makes it from its embedded picture instead.
  virtual TCursorHandle ResourceCursor(std::string_view name) {
    (void)name;
    return 0;
  }
  virtual void DestroyCursor(TCursorHandle cursor) = 0;
  virtual void SetCursor(TCursorHandle cursor) = 0;

  // False when the clipboard could not be taken.
  virtual bool SetClipboardText(std::string_view text) = 0;
  virtual void ShowMessageBox(std::string_view title, std::string_view text) = 0;
  // Hands a document or address to the desktop's opener, without waiting;
  // false when the opener could not be started.
  virtual bool OpenDocument(std::string_view target) = 0;

  // Accessibility: whether anything reads the program's windows (a screen
  // reader, a test); only then does the program describe them.
  virtual bool WantsAccessibility() { return false; }
  // A window's objects, parents first, after any of them changed (changed
  // lists the ids that are new or differ, removed those gone), and the one
  // that has the focus (0: none).
  virtual void AccessibleChanged(TWindowId /*id*/, const std::vector<TAccessNode>& /*nodes*/,
                                 const std::vector<uint32_t>& /*changed*/, const std::vector<uint32_t>& /*removed*/,
                                 uint32_t /*focus*/) {}
  // A sentence for the reader to speak once, even the same as the last.
  virtual void Announce(TWindowId /*id*/, std::string_view /*text*/) {}

  // The player asked the system for less motion: what would blink stays still.
  virtual bool ReducedMotion() { return PlayerAsksLessMotion(); }

  // The longest time between two presses that makes a double click: the user's setting where the system has one.
  virtual uint32_t DoubleClickTimeMs() { return 500; }

  virtual TPoint GlobalMouse() = 0;
  virtual TPoint ScreenSize() = 0;
  // Where pop-ups opening at a screen point may go: the work area (the screen
  // less the taskbar and docks) of the monitor that holds the point, or the
  // nearest one. By default the whole screen.
  virtual TRect WorkArea(TPoint at) {
    (void)at;
    TPoint size = ScreenSize();
    return {0, 0, size.X, size.Y};
  }
};

// The program that a back end's entry point starts on its display: it makes
// its windows and returns when the application ends. The program (app/)
// defines it; a back end only calls it.
void RunProgram(TBackend& backend);

// The program on a system whose own loop calls it and must never be blocked
// (the browser): StartProgram makes its windows and returns at once, and the
// back end turns the loop after each input and when the next timer is due.
class TProgramLoop {
 public:
  virtual ~TProgramLoop() = default;
  // Handles everything pending (input, due timers, paints). False once the
  // program has ended: the back end then destroys the loop, which closes the
  // windows. Otherwise due is when the next timer falls due on NowMs's clock,
  // or negative when none runs.
  virtual bool Turn(int64_t& due) = 0;
};
std::unique_ptr<TProgramLoop> StartProgram(TBackend& backend);

}  // namespace plat
