// The screen: the cursor table, the cursor shown, and the cursor pictures read from the program's resources.
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "platform/core/component.h"
#include "platform/drivers/backend.h"

namespace plat {

class TScreen {
 public:
  explicit TScreen(TBackend& backend) : FBackend(backend) {}
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  // Entry of the cursor table; a missing entry reads as the default cursor.
  TCursorHandle Cursors(int index) const;
  // Replaces (and destroys) an earlier entry; a handle of 0 removes the entry.
  // The cursor on the screen follows at once.
  void SetCursors(int index, TCursorHandle cursor);
  // Shows the cursor of a table entry (crDefault: the arrow); the back end
  // hears of it only when the cursor changes.
  void ShowCursor(int index);
  // Told when the table changes, to show the cursor of the control under the
  // pointer anew (the application listens).
  TListeners<void()> OnChange;

 private:
  TBackend& FBackend;
  std::map<int, TCursorHandle> FCursors;
  TCursorHandle FShown = 0;
};

// Reads a text cursor picture: "hotspot X Y", then rows of 'X' (black),
// '.' (white) and ' ' (clear). Nothing when the text is not one.
std::optional<TCursorImage> ReadCursorFile(std::string_view text);

// Loads an embedded cursor picture by name; 0 when it cannot be loaded.
TCursorHandle LoadCursor(std::string_view name);

}  // namespace plat
