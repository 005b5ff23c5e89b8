// The control panel of the main window: one table of every button and label with its place in
// the normal and the full-width layout, and the places of the plot window and status numbers.
#pragma once

#include <span>

#include "platform/winapi.h"
#include "workspace/command_ids.h"

constexpr int kControlHeight = 20;  // pixels, every control of the panel

struct PanelControl {
  int id;                 // the command a button sends; labels carry one too
  const char* caption;    // text at creation
  const char* className;  // "button" or "static"
  int normalX;            // top-left in the normal layout, client pixels
  int normalY;
  int fullX;  // top-left in the full-width layout, client pixels
  int fullY;
  int width;           // pixels
  bool followsLayout;  // moved by "Full Width"; the top rows stay where they are
};

struct Placement {
  int x;  // client pixels of the main window
  int y;
  int width;  // pixels, never negative
  int height;
};

// Every control of the panel, in creation order.
std::span<const PanelControl> panelControls();

// Creates every control at its normal-layout place as a visible child of `mainWindow`. Returns
// false if one could not be created.
bool createPanelControls(HWND mainWindow, HINSTANCE instance);

// Moves the controls that follow the layout to their places in the full-width (fullWidth 1) or
// the normal layout; visibility is left as it is.
void placePanelControls(HWND mainWindow, int fullWidth);

// Place and size of the plot window in a layout for the given client size.
Placement plotWindowPlacement(int fullWidth, int clientWidth, int clientHeight);

// Moves the plot window to its place in a layout for the given client size.
void movePlotWindow(HWND plotWindow, int fullWidth, int clientWidth, int clientHeight);

// Top-left of the status numbers (stackOffset, then smoothWidth) in a layout.
POINT stackOffsetTextPosition(int fullWidth);
POINT smoothWidthTextPosition(int fullWidth);
