/*
 * Answers the program's message boxes, either from a script or by showing a Qt box. Each request
 * is recorded first and ends the mouse capture, whichever way it is answered. A scripted answer
 * wins; next comes a fixed reply when there is nobody to ask, and only then a real box. The low
 * four bits of the type choose the buttons and the next four the icon.
 */
#include <QMessageBox>

#include "platform/qt/app_instance.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/window_record.h"

namespace {

QMessageBox::Icon iconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int showMessageBox(HWND owner, const QString& text, const QString& caption, UINT type) {
  // An owner that is dead or has no widget leaves the box without a parent.
  QWidget* parent = isLiveWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
  QMessageBox box(iconOf(type), caption, text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);  // help texts and paths are shown as they are, tags included
  switch (type & 0xF) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      // Escape or closing the box counts as No here, since this set has no Cancel button.
      box.setEscapeButton(QMessageBox::No);
      break;
    case MB_SAVEDISCARDCANCEL:
      box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Save);
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    default:
      box.setStandardButtons(QMessageBox::Ok);
      box.setEscapeButton(QMessageBox::Ok);
      break;
  }
  // Must live across exec, so that messages posted while the box is open are handled from its
  // loop.
  ModalLoopScope modal;
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
    // Save and Discard come back as IDYES and IDNO, so a caller tests the same results as for a
    // yes/no question.
    case QMessageBox::Save:
      return IDYES;
    case QMessageBox::No:
    case QMessageBox::Discard:
      return IDNO;
    default:
      return IDOK;
  }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const std::string textBytes = text != nullptr ? text : "";
  const std::string captionBytes = caption != nullptr ? caption : "Error";
  recordMessageBox(owner, textBytes, captionBytes, type);
  beginModalWindow();
  if (auto answer = takeMessageBoxAnswer(type)) return *answer;
  ensureApplication();
  if (nobodyToAsk("the message box", textFromBytes(captionBytes.c_str()))) {
    // Without a user the reply is the most cautious one the buttons offer: Cancel if present,
    // otherwise No, and OK only when it is the sole choice.
    const UINT buttons = type & 0xF;
    if (buttons == MB_OKCANCEL || buttons == MB_SAVEDISCARDCANCEL) return IDCANCEL;
    return buttons == MB_YESNO ? IDNO : IDOK;
  }
  return showMessageBox(owner, textFromBytes(textBytes.c_str()),
                        textFromBytes(captionBytes.c_str()), type);
}
