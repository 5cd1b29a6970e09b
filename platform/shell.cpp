// The desktop's opener: the back end starts it, a failure is reported by name.
#include "shell.h"

#include <string>

#include "errors.h"
#include "forms.h"

namespace plat {

void OpenDocument(std::string_view target) {
  if (Application && !Application->Backend().OpenDocument(target))
    throw EPlatformError("Ne peut ouvrir l'adresse " + std::string(target));
}

}  // namespace plat
