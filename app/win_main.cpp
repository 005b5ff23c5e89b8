#include <cstdio>

#include "app/main_window.h"

// Creates the main window and runs the message loop; the loop's quit code is the exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showMode) {
  if (createMainWindow(instance, showMode) == nullptr) {
    std::fprintf(stderr, "KORVA: the main window could not be created.\n");
    return 1;
  }
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
