// The process entry point: answers --help and --version, or makes the Qt application and runs
// the program's WinMain.
#include <QApplication>
#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "platform/qt/app_instance.h"
#include "platform/winapi.h"

int main(int argc, char** argv) {
  // Before the application exists: it needs a display, and these answers must not.
  if (const auto status = answerCommandLine(argc, argv, stdout, stderr)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName("KORVA");
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends its own message loop
  useFileNumberFormat();
  rememberArguments(argc, argv);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
