// Measuring a line in the plot: key "E", then two clicks at the continuum on either side of the
// line. The slot measured is the one whose curve passes nearest the first click; the result is
// shown in a box and added to the workspace's measurements.tsv.
#pragma once

#include "platform/winapi.h"
#include "workspace/shell.h"
#include "workspace/workspace.h"

// Whether a measurement waits for its clicks.
bool measuringLine();

// Starts a measurement: the next left click in the plot marks the first continuum point. With
// no spectrum loaded, a box says there is nothing to measure instead.
void startLineMeasure(const Workspace& ws, const Shell& shell);

// Drops a measurement that waits for its clicks; nothing is written.
void cancelLineMeasure();

// A left click in the plot at `click` (client pixels of a plot width x height) while measuring:
// the first marks the start and picks the slot, the second measures, shows the result and adds
// the row to the table (or says why not). Either way the second ends the measurement.
void lineMeasureClick(const Workspace& ws, const Shell& shell, POINT click, int width, int height);
