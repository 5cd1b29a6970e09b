// The desktop's opener: the back end starts it, a failure is reported by name.
#include "platform/ui/shell.h"

#include <string>

#include "platform/core/errors.h"
#include "platform/ui/forms.h"

namespace plat {

void OpenDocument(std::string_view target) {
  if (Application && !Application->Backend().OpenDocument(target))
    throw EPlatformError("Ne peut ouvrir l'adresse " + std::string(target));
}

}  // namespace plat
