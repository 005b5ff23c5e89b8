/*
 * Runs window timers as QTimer objects kept in each window's record under their id. A timeout goes
 * to deliverTimer, which calls the timer's own callback or, without one, sends WM_TIMER to the
 * window. The timers and timerProcs maps must change together, or an old callback would answer for
 * a new timer.
 */
#include <QTimer>

#include "platform/qt/message_queue.h"
#include "platform/qt/window_record.h"

namespace {

// A timer may be stopped from its own tick, so it is deleted later, never at once.
void retire(std::unique_ptr<QTimer>& timer) {
  timer->stop();
  // Releasing leaves a null pointer in the map, so callers drop the entry straight afterwards.
  timer.release()->deleteLater();
}

}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT intervalMs, TIMERPROC proc) {
  if (!isLiveWindow(window)) return 0;
  if (auto found = window->timers.find(id); found != window->timers.end()) {
    retire(found->second);
    window->timers.erase(found);
  }
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(static_cast<int>(intervalMs));
  // Captures the handle and id, not the record's contents, so each tick finds the callback current
  // at that moment.
  QObject::connect(timer.get(), &QTimer::timeout, [window, id] { deliverTimer(window, id); });
  timer->start();
  window->timers[id] = std::move(timer);
  if (proc != nullptr) {
    window->timerProcs[id] = proc;
  } else {
    window->timerProcs.erase(id);
  }
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  if (!isLiveWindow(window)) return FALSE;
  auto found = window->timers.find(id);
  if (found == window->timers.end()) return FALSE;
  retire(found->second);
  window->timers.erase(found);
  window->timerProcs.erase(id);
  return TRUE;
}

void deliverTimer(HWND window, UINT_PTR id) {
  if (!isLiveWindow(window)) return;
  if (auto proc = window->timerProcs.find(id); proc != window->timerProcs.end()) {
    proc->second(window, WM_TIMER, id, messageTime());
    return;
  }
  SendMessageA(window, WM_TIMER, id, 0);
}

void killWindowTimers(HWND window) {
  for (auto& entry : window->timers) retire(entry.second);
  window->timers.clear();
  window->timerProcs.clear();
}
