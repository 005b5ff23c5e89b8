// The testing seam: drives the platform without a person and without a display.
#include "platform/testing.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "platform/qt/app_instance.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/input_state.h"
#include "platform/qt/keys.h"
#include "platform/qt/message_box.h"
#include "platform/qt/message_queue.h"
#include "platform/qt/renderer.h"
#include "platform/qt/tool_tips.h"
#include "platform/qt/scripted_answers.h"
#include "platform/qt/shell_open.h"
#include "platform/qt/window_record.h"

namespace {

// Gives an empty array both when the clipboard holds no data object and when it lacks this format.
// The application must exist before the clipboard is asked for.
QByteArray clipboardData(const char* mimeType) {
  ensureApplication();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr ? data->data(mimeType) : QByteArray();
}

// A button the user could reach: it exists and is shown (when its window is) and enabled.
QAbstractButton* clickableButton(HWND window) {
  if (!isLiveWindow(window)) return nullptr;
  // The cast gives null for a missing widget as well as for one that is not a button, so one test
  // below covers both.
  auto* button = qobject_cast<QAbstractButton*>(window->widget.data());
  if (button == nullptr || !button->isEnabled() || !button->isVisibleTo(button->window())) {
    return nullptr;
  }
  return button;
}

// Delivers the event synchronously, so its handlers have run by the time this returns.
void sendMouse(HWND window, int x, int y, QEvent::Type type, Qt::MouseButton button) {
  if (!isLiveWindow(window) || !window->widget) return;
  // A window holding the capture receives the event in place of the one named. The point therefore
  // goes through global coordinates: with client origins at zero, (10, 5) in a child placed at
  // (100, 50) reaches a capturing parent as (110, 55).
  HWND target = GetCapture() != nullptr ? GetCapture() : window;
  const QPoint global = window->widget->mapToGlobal(QPoint(x, y) + clientOrigin(window));
  const QPoint local = target->widget->mapFromGlobal(global);
  // Qt reports the buttons held after the event, so a release carries none. A move carries none
  // either, even between mouseLeftDown and mouseLeftUp, because mouseMove passes NoButton.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target->widget, &event);
}

Qt::KeyboardModifiers qtModifiers(platform_testing::Modifiers held) {
  Qt::KeyboardModifiers modifiers;
  if (held.shift) modifiers |= Qt::ShiftModifier;
  if (held.control) modifiers |= Qt::ControlModifier;
  if (held.alt) modifiers |= Qt::AltModifier;
  return modifiers;
}

}  // namespace

namespace platform_testing {

void pressKey(HWND window, UINT virtualKey, Modifiers held, bool repeat) {
  if (!isLiveWindow(window) || !window->widget) return;
  const int key = qtKeyOf(virtualKey);
  QKeyEvent press(QEvent::KeyPress, key, qtModifiers(held), QString(), repeat);
  QCoreApplication::sendEvent(window->widget, &press);
  // A repeat stands for a key still held, so no release follows it. The window is checked again
  // because the handler of the press may have destroyed it.
  if (repeat || !isLiveWindow(window)) return;
  QKeyEvent release(QEvent::KeyRelease, key, qtModifiers(held));
  QCoreApplication::sendEvent(window->widget, &release);
}

void turnWheel(HWND window, int x, int y, int delta, Modifiers held) {
  if (!isLiveWindow(window) || !window->widget) return;
  // The caller counts from the client area and Qt from the widget's corner; clientOrigin is the
  // difference.
  const QPointF local(QPoint(x, y) + clientOrigin(window));
  const QPointF global(window->widget->mapToGlobal(local.toPoint()));
  // The pixel delta stays empty and delta goes in as the vertical angle, where 120 is one notch of
  // an ordinary mouse wheel.
  QWheelEvent event(local, global, QPoint(), QPoint(0, delta), Qt::NoButton, qtModifiers(held),
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window->widget, &event);
}

void dropFiles(HWND window, int x, int y, const std::vector<std::string>& paths) {
  if (!isLiveWindow(window) || !window->widget) return;
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) {
    urls.push_back(QUrl::fromLocalFile(textFromBytes(path.c_str())));
  }
  data.setUrls(urls);
  const QPoint at = QPoint(x, y) + clientOrigin(window);
  // As the desktop does it: the drag enters, then the files drop.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->widget, &enter);
  // A widget that does not accept the drag never sees the drop, so a window that takes no files
  // ignores the call.
  if (!enter.isAccepted()) return;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window->widget, &drop);
}

void holdModifierKeys(Modifiers held) {
  holdModifiers(qtModifiers(held), true);
}

void releaseModifierKeys() {
  holdModifiers(Qt::NoModifier, false);
}

std::string toolTip(HWND window) {
  if (!isLiveWindow(window) || !window->widget) return {};
  return bytesFromText(window->widget->toolTip());
}

MessageBoxWidths messageBoxWidths(const std::string& text, const std::string& caption) {
  ensureApplication();
  QMessageBox box;
  buildMessageBox(box, textFromBytes(text.c_str()), textFromBytes(caption.c_str()), MB_OK);
  // show() returns at once, where exec() would wait for a person. The width is read while the box
  // is shown, since the message box settles its size on showing.
  box.show();
  const int width = box.width();
  box.hide();
  return {width, captionRoomPixels(textFromBytes(caption.c_str()))};
}

std::string accessibleName(HWND window) {
  if (!isLiveWindow(window) || !window->widget) return {};
  return bytesFromText(window->widget->accessibleName());
}

RECT showToolTip(HWND window) {
  if (!isLiveWindow(window) || !window->widget) return {};
  QWidget* widget = window->widget;
  QToolTip::hideText();
  // Acts as if the pointer rested at the widget's centre. For a widget set up by
  // setToolTipInWindow, its event filter shows and places the tip, which shownToolTipRect then
  // finds.
  QHelpEvent rest(QEvent::ToolTip, widget->rect().center(),
                  widget->mapToGlobal(widget->rect().center()));
  QCoreApplication::sendEvent(widget, &rest);
  const QRect tip = shownToolTipRect();
  if (tip.isEmpty()) return {};
  const QPoint origin = widget->window()->mapToGlobal(QPoint(0, 0));
  // Relative to the top-level window's corner, not to the widget that owns the tip.
  const QRect inWindow = tip.translated(-origin);
  // QRect's right and bottom are the last pixels inside, RECT's lie one beyond: a tip at left 10
  // and 50 wide has right() 59 and gives 60.
  return {inWindow.left(), inWindow.top(), inWindow.right() + 1, inWindow.bottom() + 1};
}

const std::vector<std::string>& documentsOpened() {
  // The leading :: picks the global function; without it this one would call itself.
  return ::documentsOpened();
}

void refuseToOpenDocuments(bool refuse) {
  ::refuseToOpenDocuments(refuse);
}

const DisplayList& lastPaint(HWND window) {
  // Static, so that the reference returned for a dead window stays valid. For a live window the
  // reference points into its record, so copy the list to keep it beyond that window's life.
  static const DisplayList none;
  return isLiveWindow(window) ? window->lastPaint : none;
}

int paintCount(HWND window) {
  return isLiveWindow(window) ? window->paintCount : 0;
}

DisplayList clipboardPicture() {
  return lastClipboardPicture();
}

std::string clipboardSvg() {
  return clipboardData("image/svg+xml").toStdString();
}

std::string clipboardText() {
  ensureApplication();
  return bytesFromText(QGuiApplication::clipboard()->text());
}

std::vector<unsigned char> clipboardPng() {
  const QByteArray png = clipboardData("image/png");
  return std::vector<unsigned char>(png.begin(), png.end());
}

// Returns the rows top to bottom without gaps, each pixel as 0xAARRGGBB with colours not
// premultiplied. Data that cannot be decoded leaves a null image, hence width and height 0 and no
// pixels.
std::vector<unsigned int> decodePng(const std::vector<unsigned char>& png, int& width,
                                    int& height) {
  QImage image;
  image.loadFromData(png.data(), static_cast<int>(png.size()), "PNG");
  image = image.convertToFormat(QImage::Format_ARGB32);
  width = image.width();
  height = image.height();
  std::vector<unsigned int> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned int*>(image.constScanLine(y));
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

bool writePng(const DisplayList& list, const std::string& path) {
  return renderImage(list, Qt::white).save(QString::fromStdString(path), "PNG");
}

std::vector<unsigned int> renderPixels(const DisplayList& list, COLORREF background,
                                       bool everySegment) {
  const int width = std::max(list.width, 0), height = std::max(list.height, 0);
  // Keeps the byte count within int, widening before the product can overflow: 20000 by 30000
  // needs 2,400,000,000 bytes, above 2,147,483,647, and gives an empty result.
  if (static_cast<qint64>(width) * height * 4 > std::numeric_limits<int>::max()) return {};
  // The background is filled in here because renderOnto draws over the image as it stands.
  std::vector<unsigned int> pixels(static_cast<size_t>(width) * static_cast<size_t>(height),
                                   colorOf(background).rgba());
  // With no pixels there is no memory for the image to wrap.
  if (pixels.empty()) return pixels;
  // The background is opaque and so is everything drawn on it, and opaque premultiplied pixels
  // are 0xAARRGGBB as they stand: the renderer draws straight into the returned pixels.
  QImage image(reinterpret_cast<uchar*>(pixels.data()), width, height, width * 4,
               QImage::Format_ARGB32_Premultiplied);
  // The image only borrows the vector's memory, so pixels must not be resized while the image is
  // in use.
  renderOnto(image, list, everySegment);
  return pixels;
}

bool grabWindowPng(HWND window, const std::string& path) {
  if (!isLiveWindow(window) || !window->widget) return false;
  return window->widget->grab().save(QString::fromStdString(path), "PNG");
}

// Only puts the button in its pressed state; the click itself comes from releaseButton.
void pressButton(HWND button) {
  if (QAbstractButton* widget = clickableButton(button)) widget->setDown(true);
}

void releaseButton(HWND button) {
  // Checked afresh, so a button disabled or hidden since the press is not clicked.
  if (QAbstractButton* widget = clickableButton(button)) {
    widget->setDown(false);
    // Comes last because the click's handlers may destroy the button.
    widget->click();
  }
}

void clickButton(HWND button) {
  pressButton(button);
  releaseButton(button);
}

void mouseMove(HWND window, int x, int y) {
  sendMouse(window, x, y, QEvent::MouseMove, Qt::NoButton);
}
void mouseLeftDown(HWND window, int x, int y) {
  sendMouse(window, x, y, QEvent::MouseButtonPress, Qt::LeftButton);
}
void mouseLeftUp(HWND window, int x, int y) {
  sendMouse(window, x, y, QEvent::MouseButtonRelease, Qt::LeftButton);
}
void mouseRightDown(HWND window, int x, int y) {
  sendMouse(window, x, y, QEvent::MouseButtonPress, Qt::RightButton);
}

void fireTimer(HWND window, UINT_PTR id) {
  // Only a timer that is set can fire: a test must see that a killed timer stays silent.
  if (isLiveWindow(window) && window->timers.count(id) > 0) deliverTimer(window, id);
}

bool runUntilIdle() {
  return runMessagesUntilIdle();
}

LPCSTR currentCursor() {
  return currentCursorName();
}

void resetPlatform() {
  // Windows go first: their procedures still run during destruction, and whatever they queue or
  // record is then cleared below. Their classes are forgotten last, when no window needs them.
  for (HWND window : topLevelWindows()) DestroyWindow(window);
  if (QCoreApplication::instance() != nullptr) {
    // Objects given to deleteLater normally wait for the event loop. Sending their deferred
    // deletes here removes them now, so they do not linger into the next test. Without an
    // application there is nothing to send.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  clearMessageQueue();
  resetScriptedAnswers();
  resetClipboardState();
  resetInputState();
  releaseModifierKeys();
  forgetDocumentsOpened();
  forgetWindowClasses();
}

}  // namespace platform_testing
