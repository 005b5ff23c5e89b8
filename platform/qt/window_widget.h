// The widget of a window of a registered class: turns Qt's events into window messages.
#pragma once

#include <QWidget>

#include "platform/winapi.h"

class WindowWidget : public QWidget {
 public:
  WindowWidget(HWND window, QWidget* parent);
  // Stops all delivery to the window record (the window is being destroyed).
  void detach() { window_ = nullptr; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void deliverMouse(UINT message, QMouseEvent* event);
  void deliverKey(UINT message, QKeyEvent* event);

  HWND window_;
};

// Sends WM_SIZE with the client size when it differs from the last one sent.
void sendSizeIfChanged(HWND window);
