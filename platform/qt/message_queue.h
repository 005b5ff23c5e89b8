// Our queue of posted messages, and how modal loops and tests drain it.
#pragma once

#include "platform/winapi.h"

// While one lives, a modal Qt loop (dialog, message box) runs: messages posted meanwhile are
// handled from within that loop, in order, as a modal loop of the desktop does.
// Called as any modal window opens, scripted or shown: a window holding the mouse capture would
// otherwise take the clicks meant for it, so the capture ends, as on the desktop.
void beginModalWindow();

class ModalLoopScope {
 public:
  ModalLoopScope();
  ~ModalLoopScope();
  ModalLoopScope(const ModalLoopScope&) = delete;
  ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// Handles pending Qt events and posted messages until neither is left. False if quit was posted.
bool runMessagesUntilIdle();
// Forgets every posted message and a posted quit (test reset).
void clearMessageQueue();
// Milliseconds since the platform started, the time stamp of messages and timer ticks.
DWORD messageTime();

// Delivers one tick of the window's timer `id` (to its callback or as WM_TIMER).
void deliverTimer(HWND window, UINT_PTR id);
// Stops every timer of a window (it is being destroyed).
void killWindowTimers(HWND window);
