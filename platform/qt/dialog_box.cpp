// Modal dialogs built from the program's dialog templates.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/qt/app_instance.h"
#include "platform/qt/keys.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/window_record.h"

namespace {

// Dialog units to pixels with the base units of an 8-point dialog font: 4 units are 6 pixels
// across, 8 units 13 pixels down.
int dialogUnitsToPixelsX(int units) {
  // Halves round away from zero: 5 units are 7.5 and become 8 pixels.
  return static_cast<int>(std::lround(units * 1.5));
}
int dialogUnitsToPixelsY(int units) {
  // For example, 14 units are 22.75 and become 23 pixels.
  return static_cast<int>(std::lround(units * 1.625));
}

// The list is created on first use, so templates can be registered during static initialisation in
// any order. It holds bare pointers: a registered template must stay alive as long as it can be
// looked up.
std::vector<const DialogTemplate*>& templates() {
  static std::vector<const DialogTemplate*> all;
  return all;
}

const DialogTemplate* findTemplate(LPCSTR name) {
  // Templates are known by name; a small integer in place of a name (a resource number) is none.
  if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return nullptr;
  // Null also falls below the limit above, so strcmp only ever sees a name. The comparison is
  // case-sensitive.
  for (const DialogTemplate* found : templates()) {
    if (std::strcmp(found->name, name) == 0) return found;
  }
  return nullptr;
}

// Escape and the close box ask the dialog procedure to cancel, as the desktop's dialogs do.
class DialogWidget : public QDialog {
 public:
  DialogWidget(HWND window, QWidget* owner) : QDialog(owner), window_(window) {}

  // QDialog::reject is deliberately not called: the dialog stays open unless the command leads to
  // EndDialog, so the dialog procedure can refuse to cancel.
  void reject() override {
    if (isLiveWindow(window_)) {
      SendMessageA(window_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // An accepted close event would hide the dialog without a result being set; ignoring it leaves
    // the decision to reject.
    event->ignore();
    reject();
  }

 private:
  HWND window_;
};

// The dialog procedure first; what it leaves unhandled gets the default handling, in which a
// cancel ends the dialog with IDCANCEL so that a dialog can always be closed.
LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled =
      window->dialogProc != nullptr ? window->dialogProc(window, message, wParam, lParam) : 0;
  // A dialog procedure that ends the dialog with a result of its own on IDCANCEL must return
  // nonzero, or this call replaces that result with IDCANCEL.
  if (handled == FALSE && message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    EndDialog(window, IDCANCEL);
  }
  return handled;
}

// Fills in the record first, then makes the dialog widget, then the controls, because each control
// is created with this record as its parent. The dialog is not shown here, so WM_INITDIALOG can
// still change it unseen.
HWND createDialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DLGPROC proc,
                        HINSTANCE instance) {
  HWND window = newWindowRecord();
  window->className = "#dialog";
  window->kind = WindowKind::Dialog;
  window->proc = dialogWindowProc;
  window->dialogProc = proc;
  window->style = dialogTemplate.style;
  window->text = dialogTemplate.caption != nullptr ? dialogTemplate.caption : "";
  QWidget* ownerWidget = isLiveWindow(owner) && owner->widget ? owner->widget.data() : nullptr;
  // The owner may be a child widget; its top-level window becomes the Qt parent.
  auto* dialog = new DialogWidget(window, ownerWidget != nullptr ? ownerWidget->window() : nullptr);
  window->widget = dialog;
  dialog->setWindowTitle(textFromBytes(window->text.c_str()));
  dialog->setWindowFlag(Qt::WindowContextHelpButtonHint,
                        (dialogTemplate.style & DS_CONTEXTHELP) != 0);
  dialog->setFixedSize(dialogUnitsToPixelsX(dialogTemplate.width),
                       dialogUnitsToPixelsY(dialogTemplate.height));
  if (ownerWidget != nullptr) {
    // The template's position counts from the top-left of the owner's client area. Without an
    // owner no position is set and the placement is left to Qt.
    const QPoint clientTopLeft = ownerWidget->mapToGlobal(clientOrigin(owner));
    dialog->move(clientTopLeft + QPoint(dialogUnitsToPixelsX(dialogTemplate.x),
                                        dialogUnitsToPixelsY(dialogTemplate.y)));
  }
  for (int i = 0; i < dialogTemplate.itemCount; ++i) {
    const DialogItemTemplate& item = dialogTemplate.items[i];
    // Items are created in template order, on which the grouping of radio buttons depends. Each is
    // made a visible child, whatever its own style says.
    CreateWindowExA(0, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE,
                    dialogUnitsToPixelsX(item.x), dialogUnitsToPixelsY(item.y),
                    dialogUnitsToPixelsX(item.width), dialogUnitsToPixelsY(item.height), window,
                    controlId(item.id), instance, nullptr);
  }
  return window;
}

HWND firstTabStop(HWND dialog) {
  for (HWND child : childWindows(dialog)) {
    if (child->style & WS_TABSTOP) return child;
  }
  return nullptr;
}

// Plays a scripted answer as the user would: a click on the radio button, then on the button. A
// hidden or disabled button takes no click.
void playAnswer(HWND dialog, const ResourceDialogAnswer& answer) {
  // Keys take precedence over escape, and escape over the clicks; only one of the three ways is
  // played.
  if (!answer.keys.empty()) {
    dialog->widget->show();
    dialog->widget->activateWindow();
    // Showing and activating take effect through events, which must run before the focus widget
    // can be asked for.
    QCoreApplication::processEvents();
    for (UINT key : answer.keys) {
      // An earlier key may have ended the dialog; the remaining ones are then dropped.
      if (!isLiveWindow(dialog) || dialog->dialogEnded) return;
      // The focus is looked up anew for each key, since a key such as Tab moves it.
      QWidget* focused = QApplication::focusWidget();
      QWidget* target = focused != nullptr ? focused : dialog->widget.data();
      QKeyEvent press(QEvent::KeyPress, qtKeyOf(key), Qt::NoModifier);
      QCoreApplication::sendEvent(target, &press);
      // The release is needed too: a Qt button pressed with the space bar clicks only when the key
      // comes up.
      QKeyEvent release(QEvent::KeyRelease, qtKeyOf(key), Qt::NoModifier);
      QCoreApplication::sendEvent(target, &release);
      QCoreApplication::processEvents();
    }
    return;
  }
  if (answer.escape) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // QDialog answers Escape by calling reject, so this takes the same path as a real key press
    // and arrives as IDCANCEL.
    QCoreApplication::sendEvent(dialog->widget, &escape);
    return;
  }
  auto click = [dialog](int id) {
    HWND control = GetDlgItem(dialog, id);
    auto* button =
        control != nullptr ? qobject_cast<QAbstractButton*>(control->widget.data()) : nullptr;
    if (button != nullptr) {
      // The dialog has not been shown on this path, so isVisible would be false for every button;
      // isVisibleTo asks whether the button would show along with the dialog.
      if (button->isVisibleTo(dialog->widget) && button->isEnabled()) button->click();
    } else {
      // An id without a button, such as IDCANCEL in a dialog that has no cancel button, is sent
      // straight to the dialog as a command.
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
  };
  if (answer.checkId != 0) click(answer.checkId);
  // The first click may already have ended the dialog, in which case there is nothing left to
  // press.
  if (isLiveWindow(dialog) && !dialog->dialogEnded && answer.pressId != 0) click(answer.pressId);
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate* dialogTemplate) {
  if (dialogTemplate == nullptr || dialogTemplate->name == nullptr) return;
  // Iterating by reference lets a template registered again under the same name replace the old
  // pointer in place, so names stay unique.
  for (const DialogTemplate*& known : templates()) {
    if (std::strcmp(known->name, dialogTemplate->name) == 0) {
      known = dialogTemplate;
      return;
    }
  }
  templates().push_back(dialogTemplate);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                        LPARAM initParam) {
  const DialogTemplate* dialogTemplate = findTemplate(templateName);
  beginModalWindow();
  if (dialogTemplate == nullptr || proc == nullptr) return -1;
  ensureApplication();
  HWND dialog = createDialogWindow(*dialogTemplate, owner, proc, instance);
  HWND focus = firstTabStop(dialog);
  // A nonzero return asks for the focus to go to the first tab stop; with zero the focus stays
  // where the procedure put it.
  if (proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam) && focus &&
      focus->widget) {
    focus->widget->setFocus();
  }
  // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then never run.
  if (!dialog->dialogEnded) {
    if (auto answer = takeResourceDialogAnswer()) {
      playAnswer(dialog, *answer);
      if (!dialog->dialogEnded) {
        qWarning("scripted dialog answer did not end the dialog; cancelling it");
        EndDialog(dialog, IDCANCEL);
      }
    } else if (!nobodyToAsk("the dialog", textFromBytes(templateName))) {
      ModalLoopScope modal;
      // The return value of exec is not used: EndDialog stores the result in the record, and its
      // done(0) only stops this loop.
      static_cast<QDialog*>(dialog->widget.data())->exec();
    }
  }
  // A dialog that was not ended, as when there is nobody to ask, counts as cancelled.
  const INT_PTR result = dialog->dialogEnded ? dialog->dialogResult : IDCANCEL;
  std::map<int, std::string> texts;
  // The texts must be collected before DestroyWindow. Where controls share an id, the last one's
  // text remains.
  for (HWND child : childWindows(dialog)) texts[child->id] = child->text;
  recordDialogItemTexts(std::move(texts));
  DestroyWindow(dialog);
  return result;
}

// Only stores the result and closes the widget. The record stays alive until DialogBoxParamA has
// read the result and the texts, so a procedure may go on using the handle after this call.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  if (!isLiveWindow(dialog) || dialog->kind != WindowKind::Dialog) return FALSE;
  dialog->dialogResult = result;
  dialog->dialogEnded = true;
  if (auto* widget = qobject_cast<QDialog*>(dialog->widget.data())) widget->done(0);
  return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextA(control, text) : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control gives 0, the same value as an unchecked button.
  return control != nullptr ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  // The message reaches setRadioChecked through buttonProc. TRUE means only that the control
  // exists, not that it can be checked.
  SendMessageA(control, BM_SETCHECK, check, 0);
  return TRUE;
}
