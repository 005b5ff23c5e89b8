#include "workspace/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "workspace/command_ids.h"
#include "workspace/file_replace.h"
#include "workspace/text_line.h"

namespace {

constexpr const char* kSettingsFileName = "korva.ini";
constexpr int kLineBufferSize = kSettingsPathChars + 1;

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool startsWith(const char* line, std::string_view key) {
  return std::strncmp(line, key.data(), key.size()) == 0;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Word `index` (0 first) of a line whose words are separated by white space; empty if missing.
std::string_view wordOf(const char* line, int index) {
  const char* at = line;
  for (int word = 0;; ++word) {
    while (isBlank(*at)) ++at;
    const char* end = at;
    while (*end != '\0' && !isBlank(*end)) ++end;
    if (word == index || at == end) return std::string_view(at, static_cast<size_t>(end - at));
    at = end;
  }
}

bool wordIsTrue(const char* line, int index) {
  return wordOf(line, index).starts_with("TRUE");
}

// The line after a path key, whole but for its line end. A line longer than a path can be is
// passed over to its end and leaves the path as it was: a cut path would name another folder,
// and its tail must not be read as a setting.
void readPathLine(std::FILE* file, char (&path)[kPathSize]) {
  char line[kPathSize + 1];  // a longest path, one character more and the line feed
  int length = readLinePiece(file, line, sizeof line);
  if (length < 0) return;
  const bool ended = line[length - 1] == '\n';
  const int pathLength = ended ? length - 1 : length;
  if (pathLength <= kSettingsPathChars) {
    line[pathLength] = '\0';
    std::memcpy(path, line, static_cast<size_t>(pathLength) + 1);
    return;
  }
  while (length > 0 && line[length - 1] != '\n') length = readLinePiece(file, line, sizeof line);
}

// A finite number after the first word; an infinity or NaN would wreck the stacking.
void readOffset(const char* line, float& stackOffset) {
  float value = 0.0f;
  if (std::sscanf(line, "%*s %f", &value) == 1 && std::isfinite(value)) stackOffset = value;
}

// A path goes back whole on one line, or as the unset " ".
const char* writablePath(const char* path) {
  const size_t length = strnlen(path, kPathSize);
  const bool fits = length <= kSettingsPathChars && std::strpbrk(path, "\r\n") == nullptr;
  return fits ? path : " ";
}

// The folder the settings were last read from, held open for the write at the end of the run:
// it is found again whatever the length of its path. -1 before the first read.
int settingsFolder = -1;

void holdSettingsFolder() {
  if (settingsFolder >= 0) close(settingsFolder);
  settingsFolder = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Makes the folder to write the settings in the current directory: the start directory, or,
// when its path was too long to keep, the folder the settings were read from.
bool enterStartDirectory(const Workspace& ws) {
  if (ws.startDirectory[0] != '\0') {
    return strnlen(ws.startDirectory, kStartDirectorySize) < kStartDirectorySize &&
           SetCurrentDirectoryA(ws.startDirectory);
  }
  return settingsFolder >= 0 && fchdir(settingsFolder) == 0;
}

}  // namespace

void readSettings(Workspace& ws, HWND mainWindow) {
  std::strcpy(ws.standardsPath, " ");
  std::strcpy(ws.dataPath, " ");
  holdSettingsFolder();
  // Anything but a plain file (a pipe, a device) counts as no settings file.
  FilePtr file(openOwnTextFile(kSettingsFileName).file, &std::fclose);
  if (file == nullptr) return;
  char line[kLineBufferSize];
  while (readLinePiece(file.get(), line, sizeof line) >= 0) {
    if (startsWith(line, "standards path:")) {
      readPathLine(file.get(), ws.standardsPath);
    } else if (startsWith(line, "data path:")) {
      readPathLine(file.get(), ws.dataPath);
    } else if (startsWith(line, "wob:")) {
      if (wordIsTrue(line, 1)) ws.whiteOnBlack = 1;
    } else if (startsWith(line, "full width:")) {
      if (wordIsTrue(line, 2)) PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(kFullWidth, 0), 0);
    } else if (startsWith(line, "offset:")) {
      readOffset(line, ws.stackOffset);
    } else if (startsWith(line, "color:")) {
      ws.colorOn = wordIsTrue(line, 1) ? 1 : 0;
    }
  }
}

std::string settingsFileText(const Workspace& ws) {
  std::string text;
  text += "data path:\n";
  text += writablePath(ws.dataPath);
  text += "\nstandards path:\n";
  text += writablePath(ws.standardsPath);
  text += '\n';
  text += ws.whiteOnBlack == 1 ? "wob: TRUE\n" : "wob: FALSE\n";
  text += ws.colorOn == 1 ? "color: TRUE\n" : "color: FALSE\n";
  text += ws.fullWidth == 1 ? "full width: TRUE\n" : "full width: FALSE\n";
  char offset[64];
  std::snprintf(offset, sizeof offset, "offset: %f\n", static_cast<double>(ws.stackOffset));
  text += offset;
  return text;
}

void writeSettings(const Workspace& ws, HWND mainWindow) {
  // Writing in whatever folder is current would leave the settings where the next start never
  // looks: without a folder to go back to nothing is written.
  if (!enterStartDirectory(ws) || !replaceFileContents(kSettingsFileName, settingsFileText(ws))) {
    MessageBoxA(mainWindow, "Error writing INI file", "Write error!", MB_OK);
  }
}
