// A plot window of a chosen size in a parent window, painted on request, with helpers that pick
// commands out of the display list of a paint.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display_list.h"
#include "platform/testing.h"
#include "platform/winapi.h"
#include "plot/catalogue_layer.h"
#include "plot/plot_state.h"
#include "plot/plot_window.h"
#include "workspace/workspace.h"

class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWorkspace(theWorkspace);
    thePlotState = PlotState{};
    setCatalogueLayer(nullptr);
  }
  void TearDown() override {
    setCatalogueLayer(nullptr);
    platform_testing::resetPlatform();
  }

  // Creates the plot window with a client area of width x height pixels.
  HWND createPlot(int width, int height);

  // Sends WM_PAINT to the plot and returns the display list of that paint.
  const DisplayList& paint();

  // Loads slot s with `points` (as displayed) and `label`, and recounts loadedCount.
  void loadSlot(int s, const std::vector<SpectrumPoint>& points, const std::string& label = "");

  HWND plot_ = nullptr;
};

// A straight line drawn by LineTo, from its start (the current position) to its end.
struct Segment {
  int x1, y1, x2, y2;
  bool operator==(const Segment&) const = default;
};

std::vector<Segment> segments(const DisplayList& list);
std::vector<const DrawCommand*> commandsOf(const DisplayList& list, DrawOp op);
std::vector<const DrawCommand*> texts(const DisplayList& list);
// Index of the first command that draws `text`, or -1.
int indexOfText(const DisplayList& list, const std::string& text);
// Major and minor x ticks and y ticks, found by their shape at the frame of a W x H plot.
std::vector<Segment> majorXTicks(const DisplayList& list, int height);
std::vector<Segment> minorXTicks(const DisplayList& list, int height);
std::vector<Segment> yTicks(const DisplayList& list, int width);
// Draw commands in the colour `color` (by pen), lines and shapes only.
int countInPen(const DisplayList& list, COLORREF color);
