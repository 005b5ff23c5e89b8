/*
 * Answers MessageBoxA, with a QMessageBox when a user has to decide. Each request is recorded
 * first; then a scripted answer is taken if there is one, a fixed answer if there is nobody to
 * ask, and only otherwise is a box built and run. The low four bits of the type choose the buttons
 * and the next four the icon, and the button pressed is mapped back to an ID value.
 */
#include "platform/qt/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "platform/qt/app_instance.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/window_record.h"

namespace {

constexpr int kTitleButtonsPixels = 120;  // a title bar's close, maximise and minimise buttons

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

}  // namespace

int captionRoomPixels(const QString& caption) {
  // The desktop draws the title in its own font, often larger and bold, beside its buttons.
  QFont title = QApplication::font();
  title.setBold(true);
  title.setPointSizeF(title.pointSizeF() * 1.2);
  // A caption 200 pixels wide in the enlarged bold font asks for 200 + 120 = 320 pixels.
  return QFontMetrics(title).horizontalAdvance(caption) + kTitleButtonsPixels;
}

void buildMessageBox(QMessageBox& box, const QString& text, const QString& caption, UINT type) {
  box.setIcon(iconOf(type));
  box.setWindowTitle(caption);
  box.setText(text);
  box.setTextFormat(Qt::PlainText);  // help texts and paths are shown as they are, tags included
  // A box as narrow as a short text cuts its caption ("Re...r!"): room for it under the text.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    // The spacer goes in a new last row across all columns. Its height is 0, so it only widens the
    // box, and the grid takes ownership of it.
    grid->addItem(
        new QSpacerItem(captionRoomPixels(caption), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
  switch (type & 0xF) {
    case MB_OKCANCEL:
      box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
      // The escape button is also what closing the box by its title bar counts as, so each kind of
      // box names one; here that gives IDCANCEL.
      box.setEscapeButton(QMessageBox::Cancel);
      break;
    case MB_YESNO:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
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
}

namespace {

int showMessageBox(HWND owner, const QString& text, const QString& caption, UINT type) {
  // An owner that is gone or has no widget leaves the box without a parent.
  QWidget* parent = isLiveWindow(owner) && owner->widget ? owner->widget->window() : nullptr;
  QMessageBox box(parent);
  buildMessageBox(box, text, caption, type);
  ModalLoopScope modal;
  switch (box.exec()) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
    // Save and Discard share the results of Yes and No, so a caller tells the three choices of
    // MB_SAVEDISCARDCANCEL apart as IDYES, IDNO and IDCANCEL.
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
  // A std::string must not be made from null, so a null text becomes empty and a null caption
  // "Error".
  const std::string textBytes = text != nullptr ? text : "";
  const std::string captionBytes = caption != nullptr ? caption : "Error";
  recordMessageBox(owner, textBytes, captionBytes, type);
  beginModalWindow();
  if (auto answer = takeMessageBoxAnswer(type)) return *answer;
  ensureApplication();
  if (nobodyToAsk("the message box", textFromBytes(captionBytes.c_str()))) {
    // These match what Escape gives in the real box: cancel where there is such a button,
    // otherwise no, and OK when it is the only one.
    const UINT buttons = type & 0xF;
    if (buttons == MB_OKCANCEL || buttons == MB_SAVEDISCARDCANCEL) return IDCANCEL;
    return buttons == MB_YESNO ? IDNO : IDOK;
  }
  return showMessageBox(owner, textFromBytes(textBytes.c_str()),
                        textFromBytes(captionBytes.c_str()), type);
}
