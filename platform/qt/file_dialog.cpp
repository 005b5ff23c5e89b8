// The open and save dialogs: Qt's own file dialog, or the answer a test scripted.
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/qt/app_instance.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/window_record.h"

namespace {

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
  // reports it. Saving replaces an existing file without asking.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  const QStringList filters = qtFilters(request.lpstrFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int index =
        std::clamp(static_cast<int>(request.nFilterIndex), 1, static_cast<int>(filters.size()));
    dialog.selectNameFilter(filters[index - 1]);
  }
  const size_t initialLength = strnlen(request.lpstrFile, request.nMaxFile);
  if (initialLength > 0 && initialLength < request.nMaxFile) {
    dialog.selectFile(textFromBytes(request.lpstrFile, static_cast<int>(initialLength)));
  }
  ModalLoopScope modal;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

BOOL runFileDialog(OPENFILENAMEA* request, bool save) {
  if (request == nullptr || request->lpstrFile == nullptr || request->nMaxFile == 0) return FALSE;
  beginModalWindow();
  const QString folder = request->lpstrInitialDir != nullptr
                             ? textFromBytes(request->lpstrInitialDir)
                             : QDir::currentPath();
  std::optional<QString> chosen;
  const bool scripted = [&] {
    auto answer = takeFileDialogAnswer();
    if (!answer) return false;
    if (!answer->cancel) chosen = textFromBytes(answer->path.c_str());
    return true;
  }();
  if (!scripted && !nobodyToAsk("the file dialog", folder)) {
    chosen = askUser(*request, save, folder);
  }
  if (!chosen || chosen->isEmpty()) return FALSE;

  QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(*chosen));
  const qsizetype nameStart = path.lastIndexOf('/') + 1;
  const QString defaultExtension = textFromBytes(request->lpstrDefExt);
  // An existing file without an extension is opened as it is.
  const bool existingForOpen = !save && QFileInfo::exists(path);
  if (!defaultExtension.isEmpty() && !path.mid(nameStart).contains('.') && !existingForOpen) {
    path += '.' + defaultExtension;
  }
  const QByteArray bytes = QFile::encodeName(path);
  if (static_cast<DWORD>(bytes.size()) + 1 > request->nMaxFile) {
    if (!scripted) {
      QMessageBox::warning(nullptr, "KORVA",
                           QString("The path is longer than %1 characters:\n%2")
                               .arg(request->nMaxFile - 1)
                               .arg(path));
    }
    return FALSE;
  }
  std::memcpy(request->lpstrFile, bytes.constData(), static_cast<size_t>(bytes.size()));
  request->lpstrFile[bytes.size()] = '\0';
  const qsizetype nameBytes = bytes.lastIndexOf('/') + 1;
  const qsizetype dot = bytes.lastIndexOf('.');
  request->nFileOffset = static_cast<WORD>(nameBytes);
  request->nFileExtension = static_cast<WORD>(dot >= nameBytes ? dot + 1 : bytes.size());
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) {
  return runFileDialog(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) {
  return runFileDialog(dialog, true);
}
