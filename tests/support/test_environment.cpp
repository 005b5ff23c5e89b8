// Linked into every test program: the tests run headless, and Qt's font and platform libraries
// keep allocations until exit that the leak checker would report as ours.
#include <cstdlib>

extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace {

// Runs before main, so before the platform creates the Qt application; an explicit setting wins.
const bool kOffscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0; }();

}  // namespace
