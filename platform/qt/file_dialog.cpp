// The open and save dialogs: Qt's own file dialog, or the answer a test scripted.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/qt/app_instance.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/window_record.h"

namespace {

// A path's bytes as the text Qt's file dialog shows and gives back for them.
QString pathText(std::string_view bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// "name\0pattern\0..." as Qt filters "name (patterns)". "*.*" means every file, which in Qt
// is "*" (Qt's "*.*" would skip names without a dot).
QStringList qtFilters(LPCSTR filter) {
  QStringList filters;
  if (filter == nullptr) return filters;
  static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
  for (const char* at = filter; *at != '\0';) {
    QString name = textFromBytes(at);
    at += std::strlen(at) + 1;
    if (*at == '\0') break;  // a name without a pattern ends the list
    QString patterns = textFromBytes(at);
    at += std::strlen(at) + 1;
    patterns.replace(';', ' ');
    QStringList parts = patterns.split(' ', Qt::SkipEmptyParts);
    for (QString& part : parts) {
      if (part == "*.*") part = "*";
    }
    name.remove(trailingPatterns);
    filters.push_back(name + " (" + parts.join(' ') + ")");
  }
  return filters;
}

// The name the user settles on in the real dialog, or none when cancelled.
std::optional<QString> askUser(const OPENFILENAMEA& request, bool save, const QString& folder) {
  ensureApplication();
  QWidget* parent = isLiveWindow(request.hwndOwner) && request.hwndOwner->widget
                        ? request.hwndOwner->widget->window()
                        : nullptr;
  const QString title = request.lpstrTitle != nullptr ? textFromBytes(request.lpstrTitle)
                        : save                        ? QString("Save As")
                                                      : QString("Open");
  QFileDialog dialog(parent, title, folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // A typed name of a file that does not exist is accepted when opening too; the reader then
  // reports it. Saving replaces an existing file without asking, unless the request asks first.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.Flags & OFN_OVERWRITEPROMPT) == 0);
  const QStringList filters = qtFilters(request.lpstrFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index =
        std::clamp(static_cast<int>(request.nFilterIndex), 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  const size_t initialLength = strnlen(request.lpstrFile, request.nMaxFile);
  if (initialLength > 0 && initialLength < request.nMaxFile) {
    dialog.selectFile(pathText(std::string_view(request.lpstrFile, initialLength)));
  }
  ModalLoopScope modal;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

// The file system's own bytes for a name the dialog gives as text, relative names taken in
// `folder` (bytes). Qt turns bytes that are not UTF-8 into U+FFFD, which no longer names the
// file; such a part is matched against the entries that are there, decoded the same way.
std::string nativePath(const std::string& folder, const QString& chosen) {
  std::filesystem::path at =
      chosen.startsWith('/') ? std::filesystem::path("/") : std::filesystem::path(folder);
  for (const QString& part : chosen.split('/', Qt::SkipEmptyParts)) {
    std::filesystem::path next = at / QFile::encodeName(part).toStdString();
    std::error_code error;
    if (part.contains(QChar::ReplacementCharacter) && !std::filesystem::exists(next, error)) {
      for (const auto& entry : std::filesystem::directory_iterator(at, error)) {
        if (pathText(entry.path().filename().string()) == part) {
          next = entry.path();
          break;
        }
      }
    }
    at = std::move(next);
  }
  std::string path = at.lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

BOOL runFileDialog(OPENFILENAMEA* request, bool save) {
  if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) return FALSE;
  recordFileDialog(*request, save);
  beginModalWindow();
  // Paths pass between the program and the file system as bytes; text only for the dialog.
  const std::string folder = request->lpstrInitialDir != nullptr
                                 ? std::string(request->lpstrInitialDir)
                                 : std::filesystem::current_path().string();
  std::optional<QString> chosen;
  const bool scripted = [&] {
    auto answer = takeFileDialogAnswer();
    if (!answer) return false;
    // A scripted path stands for what the user picks, which Qt hands over as text.
    if (!answer->cancel) chosen = pathText(answer->path);
    return true;
  }();
  const QString folderText = pathText(folder);
  if (!scripted && !nobodyToAsk("the file dialog", folderText)) {
    chosen = askUser(*request, save, folderText);
  }
  if (!chosen || chosen->isEmpty()) return FALSE;

  std::string path = nativePath(folder, *chosen);
  const size_t nameStart = path.rfind('/') + 1;
  const std::string defaultExtension =
      request->lpstrDefExt != nullptr ? std::string(request->lpstrDefExt) : std::string();
  // An existing file without an extension is opened as it is.
  std::error_code error;
  const bool existingForOpen = !save && std::filesystem::exists(path, error);
  if (!defaultExtension.empty() && path.find('.', nameStart) == std::string::npos &&
      !existingForOpen) {
    path += '.' + defaultExtension;
  }
  if (path.size() + 1 > request->nMaxFile) {
    if (!scripted) {
      QMessageBox::warning(nullptr, "KORVA",
                           QString("The path is longer than %1 characters:\n%2")
                               .arg(request->nMaxFile - 1)
                               .arg(pathText(path)));
    }
    return FALSE;
  }
  std::memcpy(request->lpstrFile, path.data(), path.size());
  request->lpstrFile[path.size()] = '\0';
  const size_t dot = path.rfind('.');
  request->nFileOffset = static_cast<WORD>(nameStart);
  request->nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : path.size());
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
  return runFileDialog(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
  return runFileDialog(dialog, true);
}
