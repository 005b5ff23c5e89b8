/*
 * Keeps queues of scripted replies for file dialogs, resource dialogs and message boxes, plus
 * records of what those dialogs were asked to show. The platform_testing functions push replies at
 * the back and the take functions pop them from the front, so each reply serves one dialog, in
 * scripted order. An empty queue gives nullopt. The records do not depend on the queues, and all
 * of this state lasts until it is cleared, in full by resetScriptedAnswers.
 */
#include "platform/qt/scripted_answers.h"

#include <cstring>
#include <deque>
#include <vector>

#include "platform/testing.h"

namespace {

std::deque<FileDialogAnswer> fileAnswers;
std::deque<ResourceDialogAnswer> dialogAnswers;
std::deque<int> messageBoxAnswers;
bool acknowledgeAll = false;
std::vector<platform_testing::MessageBoxRecord> shownBoxes;
std::vector<platform_testing::FileDialogRecord> fileRequests;
std::map<int, std::string> lastDialogTexts;

template <typename T>
std::optional<T> takeFront(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T front = queue.front();
  queue.pop_front();
  return front;
}

}  // namespace

std::optional<FileDialogAnswer> takeFileDialogAnswer() {
  return takeFront(fileAnswers);
}

std::optional<ResourceDialogAnswer> takeResourceDialogAnswer() {
  return takeFront(dialogAnswers);
}

std::optional<int> takeMessageBoxAnswer(UINT type) {
  // A queued answer wins over acknowledgeAll and is returned as it is, without a check against the
  // buttons in type.
  if (auto answer = takeFront(messageBoxAnswers)) return answer;
  if (acknowledgeAll) {
    // The low four bits hold the button set, the icon flags lie above them: MB_YESNO |
    // MB_ICONQUESTION is 0x24, and masking leaves 4, MB_YESNO.
    const UINT buttons = type & 0xF;
    return buttons == MB_YESNO || buttons == MB_SAVEDISCARDCANCEL ? IDYES : IDOK;
  }
  return std::nullopt;
}

void recordFileDialog(const OPENFILENAMEA& request, bool save) {
  platform_testing::FileDialogRecord record{};
  record.owner = request.hwndOwner;
  record.save = save;
  // The filter is a run of NUL-terminated name and pattern pairs ended by an empty name:
  // "Plots\0*.plt\0\0" gives one pair. Adding size() + 1 steps over each terminator.
  for (const char* at = request.lpstrFilter; at != nullptr && *at != '\0';) {
    const std::string name = at;
    at += name.size() + 1;
    const std::string pattern = at;
    at += pattern.size() + 1;
    record.filters.emplace_back(name, pattern);
    // An empty pattern means the terminator of the whole list may just have been read, so another
    // turn could read past the buffer.
    if (pattern.empty()) break;
  }
  record.filterIndex = request.nFilterIndex;
  record.flags = request.Flags;
  // The has... flags tell a null pointer from an empty string, which would look alike in the text
  // fields.
  record.hasDefaultExtension = request.lpstrDefExt != nullptr;
  if (request.lpstrDefExt != nullptr) record.defaultExtension = request.lpstrDefExt;
  if (request.lpstrFile != nullptr) {
    // Bounded by nMaxFile, so a buffer without a terminator is not overrun.
    record.initialName.assign(request.lpstrFile, strnlen(request.lpstrFile, request.nMaxFile));
  }
  record.bufferSize = request.nMaxFile;
  record.hasInitialDir = request.lpstrInitialDir != nullptr;
  if (request.lpstrInitialDir != nullptr) record.initialDir = request.lpstrInitialDir;
  record.hasTitle = request.lpstrTitle != nullptr;
  if (request.lpstrTitle != nullptr) record.title = request.lpstrTitle;
  fileRequests.push_back(std::move(record));
}

void recordMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
  shownBoxes.push_back({owner, text, caption, type});
}

void recordDialogItemTexts(std::map<int, std::string> texts) {
  lastDialogTexts = std::move(texts);
}

void resetScriptedAnswers() {
  fileAnswers.clear();
  dialogAnswers.clear();
  messageBoxAnswers.clear();
  acknowledgeAll = false;
  shownBoxes.clear();
  fileRequests.clear();
  lastDialogTexts.clear();
}

namespace platform_testing {

void answerFileDialog(const std::string& path) {
  fileAnswers.push_back({false, path});
}
void cancelFileDialog() {
  fileAnswers.push_back({true, {}});
}
void answerDialog(int checkId, int pressId) {
  dialogAnswers.push_back({false, checkId, pressId, {}});
}
void escapeDialog() {
  dialogAnswers.push_back({true, 0, 0, {}});
}
void typeIntoDialog(const std::vector<UINT>& virtualKeys) {
  dialogAnswers.push_back({false, 0, 0, virtualKeys});
}

std::string lastDialogItemText(int id) {
  auto found = lastDialogTexts.find(id);
  // An unknown id and a control with empty text both give an empty string.
  return found != lastDialogTexts.end() ? found->second : std::string();
}

void answerMessageBox(int result) {
  messageBoxAnswers.push_back(result);
}
void acknowledgeAllMessageBoxes(bool on) {
  acknowledgeAll = on;
}
const std::vector<MessageBoxRecord>& messageBoxes() {
  return shownBoxes;
}
void clearMessageBoxes() {
  shownBoxes.clear();
}
const std::vector<FileDialogRecord>& fileDialogs() {
  return fileRequests;
}
void clearFileDialogs() {
  fileRequests.clear();
}

}  // namespace platform_testing
