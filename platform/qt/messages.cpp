// Sent and posted messages, the message loop and default processing.
#include <QApplication>
#include <QElapsedTimer>
#include <deque>

#include "platform/qt/app_instance.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/window_record.h"

namespace {

std::deque<MSG> postedMessages;  // in the order posted
bool quitPosted = false;         // PostQuitMessage was called and GetMessageA has not seen it
int quitCode = 0;
// Scopes can nest, so this is a count: closing an inner dialog must not stop draining for the
// outer one.
int modalDepth = 0;  // number of modal Qt loops running

// The message is copied and removed before it is dispatched, because its handler may post more or
// open a modal loop that drains this same queue.
void dispatchFront() {
  const MSG message = postedMessages.front();
  postedMessages.pop_front();
  DispatchMessageA(&message);
}

// Runs from a modal loop's event processing: handles what was posted while it runs.
void drainFromModalLoop() {
  while (modalDepth > 0 && !postedMessages.empty()) dispatchFront();
}

// The queued call makes handlers run from the event loop and not inside PostMessageA. Several
// calls may be pending at once; one that finds the queue empty or the modal loop ended does
// nothing.
void scheduleModalDrain() {
  if (modalDepth > 0 && QCoreApplication::instance() != nullptr) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), drainFromModalLoop,
                              Qt::QueuedConnection);
  }
}

// The loops here call processEvents directly, which leaves deferred deletions waiting, so they are
// delivered explicitly.
void deleteClosedWidgets() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void beginModalWindow() {
  ReleaseCapture();
}

ModalLoopScope::ModalLoopScope() {
  ++modalDepth;
  // Messages posted before the modal loop began have no drain scheduled yet.
  if (!postedMessages.empty()) scheduleModalDrain();
}

ModalLoopScope::~ModalLoopScope() {
  --modalDepth;
}

// The clock starts at the first call. The 32-bit count wraps to 0 after about 49.7 days.
DWORD messageTime() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return static_cast<DWORD>(clock.elapsed());
}

// Calls the window procedure directly, ahead of anything posted. A result of 0 may also mean that
// the window is gone or has no procedure.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!isLiveWindow(window) || window->proc == nullptr) return 0;
  return window->proc(window, message, wParam, lParam);
}

// A null window is accepted: GetMessageA returns such a message, but DispatchMessageA drops it. A
// window destroyed before its message's turn is caught by SendMessageA.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !isLiveWindow(window)) return FALSE;
  postedMessages.push_back({window, message, wParam, lParam, messageTime(), {0, 0}});
  scheduleModalDrain();
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  quitPosted = true;
  quitCode = exitCode;
}

// Posted messages come first, then a posted quit, and only then does it wait for Qt events, whose
// handlers may post more. The window and range arguments are ignored.
BOOL GetMessageA(MSG* msg, HWND, UINT, UINT) {
  ensureApplication();
  for (;;) {
    if (!postedMessages.empty()) {
      *msg = postedMessages.front();
      postedMessages.pop_front();
      return TRUE;
    }
    if (quitPosted) {
      quitPosted = false;
      *msg = {nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0, messageTime(), {0, 0}};
      return FALSE;
    }
    deleteClosedWidgets();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

BOOL TranslateMessage(const MSG*) {
  return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) DestroyWindow(window);
  if (message == WM_MOUSEWHEEL && isLiveWindow(window) && window->parent != nullptr) {
    // The parent gets the turn with the pointer in its own client area.
    RECT place{};
    GetWindowRect(window, &place);
    // With the child at left 20 and a border of 1, x = 10 becomes 31 in the parent. If the parent
    // also defers to default processing, the message climbs on until a window has no parent.
    const int x = GET_X_LPARAM(lParam) + place.left + window->borderPixels;
    const int y = GET_Y_LPARAM(lParam) + place.top + window->borderPixels;
    return SendMessageA(window->parent, message, wParam, MAKELPARAM(x, y));
  }
  return 0;
}

bool runMessagesUntilIdle() {
  ensureApplication();
  constexpr int kMaxRounds = 100000;  // a handler that keeps posting must not hang a test
  // One round without posted messages is not enough, as its Qt events may have set off further
  // ones; any handled message starts the count again.
  int quietRounds = 0;
  for (int round = 0; round < kMaxRounds && quietRounds < 2; ++round) {
    deleteClosedWidgets();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const bool handled = !postedMessages.empty();
    while (!postedMessages.empty()) dispatchFront();
    quietRounds = handled ? 0 : quietRounds + 1;
  }
  // The quit is only reported, not consumed, so GetMessageA can still return it.
  return !quitPosted;
}

// The modal depth stays untouched, because living scopes will still count it down.
void clearMessageQueue() {
  postedMessages.clear();
  quitPosted = false;
  quitCode = 0;
}
