// Answers that tests script for modal UI, taken in order by the dialogs, and the records the
// dialogs leave. With nothing scripted the real dialogs appear.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi.h"

struct FileDialogAnswer {
  bool cancel = false;
  std::string path;  // as if typed and accepted
};

struct ResourceDialogAnswer {
  bool escape = false;
  int checkId = 0;  // 0: check nothing
  int pressId = 0;
  std::vector<UINT> keys;  // typed at the focused control of the shown dialog, in order
};

std::optional<FileDialogAnswer> takeFileDialogAnswer();
std::optional<ResourceDialogAnswer> takeResourceDialogAnswer();
// The scripted result of the next message box: a queued answer, or its first button when every
// box is acknowledged; none when the box must be shown.
std::optional<int> takeMessageBoxAnswer(UINT type);

void recordFileDialog(const OPENFILENAMEA& request, bool save);
void recordMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type);
void recordDialogItemTexts(std::map<int, std::string> texts);

// Forgets every scripted answer and record (test reset).
void resetScriptedAnswers();
