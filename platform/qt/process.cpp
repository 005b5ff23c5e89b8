// The process: its current directory and its instance handle.
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/winapi.h"

struct PlatformInstance {};

DWORD GetCurrentDirectoryA(DWORD bufferSize, LPSTR buffer) {
  std::error_code error;
  const std::string path = std::filesystem::current_path(error).string();
  if (error) return 0;
  const auto length = static_cast<DWORD>(path.size());
  if (buffer == nullptr || bufferSize < length + 1) return length + 1;  // the size needed
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return length;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (path == nullptr) return FALSE;
  std::error_code error;
  std::filesystem::current_path(path, error);
  return error ? FALSE : TRUE;
}

HINSTANCE GetModuleHandleA(LPCSTR moduleName) {
  static PlatformInstance program;
  return moduleName == nullptr ? &program : nullptr;
}
