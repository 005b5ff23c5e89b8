// Message boxes: how a box is built, shared by MessageBoxA and the tests that measure it.
#pragma once

#include <QMessageBox>
#include <QString>

#include "platform/winapi.h"

// The width, in pixels, a box needs so that the desktop shows `caption` whole in its title bar.
int captionRoomPixels(const QString& caption);

// Gives `box` the icon, caption, plain text and buttons of a MessageBoxA of `type`, and at least
// the width its caption needs.
void buildMessageBox(QMessageBox& box, const QString& text, const QString& caption, UINT type);
