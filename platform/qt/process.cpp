// The process: its current directory and its instance handle.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/qt/app_instance.h"
#include "platform/winapi.h"

struct PlatformInstance {};

namespace {

std::vector<std::string>& programArguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void rememberArguments(int argc, const char* const* argv) {
  // Copies the strings and replaces any earlier list, so pointers handed out by
  // GetCommandLineArgumentA before this call go stale.
  programArguments().assign(argv, argv + argc);
}

LPCSTR GetCommandLineArgumentA(int index) {
  const std::vector<std::string>& arguments = programArguments();
  // Index 0 is refused along with negative ones: with three strings remembered, 1 and 2 succeed
  // and 3 gives null.
  if (index < 1 || static_cast<std::size_t>(index) >= arguments.size()) return nullptr;
  return arguments[static_cast<std::size_t>(index)].c_str();
}

DWORD GetCurrentDirectoryA(DWORD bufferSize, LPSTR buffer) {
  std::error_code error;
  const std::string path = std::filesystem::current_path(error).string();
  if (error) return 0;
  const auto length = static_cast<DWORD>(path.size());
  // A path of 10 bytes needs 11 with its terminating zero: a null or smaller buffer is left
  // untouched and 11 comes back, while success returns 10.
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
  // The address of this static is the handle, so it stays the same for the whole run.
  static PlatformInstance program;
  return moduleName == nullptr ? &program : nullptr;
}
