// Documents opened with the desktop's program for them.
#include "platform/qt/shell_open.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/qt/app_instance.h"

namespace {

constexpr INT_PTR kNoProgramForDocument = 31;  // no program is there to open the document

std::vector<std::string> openedDocuments;  // every document asked for, in order
bool noProgramForDocuments = false;        // a test's desktop without a viewer

}  // namespace

const std::vector<std::string>& documentsOpened() {
  return openedDocuments;
}

void forgetDocumentsOpened() {
  openedDocuments.clear();
  noProgramForDocuments = false;
}

void refuseToOpenDocuments(bool refuse) {
  noProgramForDocuments = refuse;
}

INT_PTR ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (file == nullptr || (operation != nullptr && std::string(operation) != "open")) return 2;
  openedDocuments.emplace_back(file);
  if (noProgramForDocuments) return kNoProgramForDocument;
  ensureApplication();
  // Without a screen there is no desktop to open it on: recorded only.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return 33;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(textFromBytes(file)))
             ? 33
             : kNoProgramForDocument;
}
