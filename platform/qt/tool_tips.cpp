#include "platform/qt/tool_tips.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// The tip Qt shows now, or null.
QWidget* shownTip() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->inherits("QTipLabel") && top->isVisible()) return top;
  }
  return nullptr;
}

// Moves `tip` (screen coordinates) into `window`: Qt keeps a tip on the screen only. A tip
// wider or taller than the window keeps its left or top edge in the window.
QRect insideWindow(QRect tip, const QRect& window, const QPoint& pointer) {
  if (tip.right() > window.right()) tip.moveRight(window.right());
  if (tip.left() < window.left()) tip.moveLeft(window.left());
  // Below the window's bottom: above the pointer instead, as Qt does at the screen's.
  if (tip.bottom() > window.bottom()) tip.moveBottom(pointer.y() - 4);
  if (tip.top() < window.top()) tip.moveTop(window.top());
  return tip;
}

class ToolTipFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->toolTip().isEmpty()) return false;
    showToolTipInWindow(widget, static_cast<QHelpEvent*>(event)->globalPos());
    return true;
  }
};

}  // namespace

void setToolTipInWindow(QWidget* widget, const QString& text) {
  static const char kFiltered[] = "korvaToolTipFilter";
  if (!widget->property(kFiltered).toBool()) {
    widget->installEventFilter(new ToolTipFilter(widget));
    widget->setProperty(kFiltered, true);
  }
  widget->setToolTip(text);
}

void showToolTipInWindow(QWidget* widget, const QPoint& globalPos) {
  QToolTip::showText(globalPos, widget->toolTip(), widget);
  QWidget* tip = shownTip();
  if (tip == nullptr) return;
  const QWidget* window = widget->window();
  const QRect windowOnScreen(window->mapToGlobal(QPoint(0, 0)), window->size());
  // A top-level widget moves by its frame, which a desktop may draw around the tip.
  const QRect placed = insideWindow(tip->frameGeometry(), windowOnScreen, globalPos);
  tip->move(placed.topLeft());
}

QRect shownToolTipRect() {
  const QWidget* tip = shownTip();
  return tip != nullptr ? tip->frameGeometry() : QRect();
}
