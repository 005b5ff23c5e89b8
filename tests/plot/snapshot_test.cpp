// Renders full paints to PNG files: in a scratch folder, or for a person to look at in the
// folder named by KORVA_SNAPSHOT_DIR.
#include <cmath>
#include <cstdlib>

#include "plot_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

using Snapshot = PlotTest;

// A smooth spectrum-like curve: a slope with a few absorption lines.
std::vector<SpectrumPoint> spectrum(int count, double depthScale) {
  std::vector<SpectrumPoint> points;
  for (int i = 0; i < count; ++i) {
    const double wl = 3820.0 + 760.0 * i / (count - 1);
    double flux = 0.6 + 0.3 * (wl - 3800) / 800;
    for (double line : {3933.7, 3968.5, 4101.7, 4340.5, 4383.5}) {
      flux -= depthScale * 0.25 * std::exp(-std::pow((wl - line) / 4.0, 2));
    }
    points.push_back({static_cast<float>(wl), static_cast<float>(flux)});
  }
  return points;
}

TEST_F(Snapshot, FullPaintRendersToPng) {
  const ScratchDir scratch("korva-snapshot");
  const char* wanted = std::getenv("KORVA_SNAPSHOT_DIR");
  const std::filesystem::path folder = wanted != nullptr ? wanted : scratch.path();
  createPlot(1000, 800);
  theWorkspace.stackOffset = 0.0f;
  theWorkspace.legendOn = 1;
  for (int s = 0; s < kSlotCount; ++s) {
    std::vector<SpectrumPoint> points = spectrum(400, 0.4 + 0.2 * s);
    for (SpectrumPoint& p : points) p.flux += 0.05f * (kSlotCount - 1 - s);
    loadSlot(s, points, "star" + std::to_string(s + 1) + ".dat");
  }
  theWorkspace.normalizeMode = 1;
  theWorkspace.normalizeIndex = 399;
  theWorkspace.normalizeLevel = theWorkspace.slots[0].plotPoints[399].flux;
  const DisplayList& list = paint();
  EXPECT_TRUE(platform_testing::writePng(list, (folder / "plot_full_paint.png").string()));

  theWorkspace.whiteOnBlack = 1;
  theWorkspace.symbolsOn = 1;
  theWorkspace.view = {3900, 100, 3, 10};
  EXPECT_TRUE(platform_testing::writePng(paint(), (folder / "plot_black_zoomed.png").string()));
}

}  // namespace
