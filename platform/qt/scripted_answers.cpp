#include "platform/qt/scripted_answers.h"

#include <deque>
#include <vector>

#include "platform/testing.h"

namespace {

std::deque<FileDialogAnswer> fileAnswers;
std::deque<ResourceDialogAnswer> dialogAnswers;
std::deque<int> messageBoxAnswers;
bool acknowledgeAll = false;
std::vector<platform_testing::MessageBoxRecord> shownBoxes;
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
  if (auto answer = takeFront(messageBoxAnswers)) return answer;
  if (acknowledgeAll) return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
  return std::nullopt;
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
  dialogAnswers.push_back({false, checkId, pressId});
}
void escapeDialog() {
  dialogAnswers.push_back({true, 0, 0});
}

std::string lastDialogItemText(int id) {
  auto found = lastDialogTexts.find(id);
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

}  // namespace platform_testing
