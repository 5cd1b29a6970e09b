// The clipboard object over the back end's clipboard.
#include "platform/ui/clipboard.h"

#include <string>

#include "platform/ui/forms.h"
#include "platform/core/utf8.h"

namespace plat {

void TClipboard::SetAsText(std::string_view text) {
  if (!Application || !Application->Backend().SetClipboardText(ToUTF8(text)))
    throw EClipboardException("Ne peut ouvrir le Presse-papiers");
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

}  // namespace plat
