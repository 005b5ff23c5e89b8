// The system window classes "button" and "static".
#pragma once

#include <QWidget>

#include "platform/winapi.h"

// True when the class name names a system class that createControlWidget builds.
bool isSystemClass(const char* className);

// Builds the widget of a "button" or "static" window (kind, procedure and widget are set on the
// record); the record's parent, id, style and text must already be set.
void createControlWidget(HWND window, const char* className, QWidget* parentWidget);

// Sets a radio button's check, also clearing it in an exclusive group.
void setRadioChecked(HWND window, bool checked);
