// The process entry point: makes the Qt application and runs the program's WinMain.
#include <QApplication>
#include <string>

#include "platform/qt/app_instance.h"
#include "platform/winapi.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("KORVA");
  QApplication::setQuitOnLastWindowClosed(false);  // the program ends its own message loop
  useFileNumberFormat();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
