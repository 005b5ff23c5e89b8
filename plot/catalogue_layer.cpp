/*
 * Holds two procedure pointers that stay null until a setter runs, so a getter's result needs a
 * null test.
 */
#include "plot/catalogue_layer.h"

namespace {
CatalogueLayerProc installedLayer = nullptr;
LineHelpProc installedHelp = nullptr;
}

void setCatalogueLayer(CatalogueLayerProc proc) {
  installedLayer = proc;
}

CatalogueLayerProc catalogueLayer() {
  return installedLayer;
}

void setLineHelpProc(LineHelpProc proc) {
  installedHelp = proc;
}

LineHelpProc lineHelpProc() {
  return installedHelp;
}
