// Tooltips that stay inside the window of the control they explain: a tip near the window's
// edge is moved in, not left running past it onto whatever lies beside the window.
#pragma once

#include <QRect>
#include <QWidget>

// Gives `widget` the tooltip `text` (plain text; empty removes it), shown inside its window.
void setToolTipInWindow(QWidget* widget, const QString& text);

// Shows the tooltip of `widget` as the pointer resting at `globalPos` shows it, moved inside the
// window.
void showToolTipInWindow(QWidget* widget, const QPoint& globalPos);

// The screen rectangle of the tooltip showing now (its frame), or an empty one.
QRect shownToolTipRect();
