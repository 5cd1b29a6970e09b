// The program's name from its file: "mirandelle" for C:\Jeux\mirandelle.exe.
#include <string>

#include "platform/core/system.h"
#include "platform/drivers/win32/wide.h"

#include <windows.h>

namespace plat {

std::string ProgramName() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  std::wstring name(path, n);
  name = name.substr(name.find_last_of(L"\\/") + 1);
  if (size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.erase(dot);
  return FromWide(name);
}

// Windows trims a program's working set of clean pages by itself.
void ReleaseEmbeddedBytes(const void*, size_t) {}

void PopulateMemory(void*, size_t) {}

}  // namespace plat
