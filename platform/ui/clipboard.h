// The desktop's clipboard, written as text.
#pragma once

#include <string_view>

#include "platform/core/errors.h"

namespace plat {

// The clipboard could not be taken (another program holds it, or there is none).
class EClipboardException : public EPlatformError {
 public:
  using EPlatformError::EPlatformError;
};

class TClipboard {
 public:
  // Replaces the clipboard's content with the text. Throws
  // EClipboardException, leaving the former content, when the clipboard
  // cannot be taken.
  void SetAsText(std::string_view text);
};

// The application's clipboard.
TClipboard* Clipboard();

}  // namespace plat
