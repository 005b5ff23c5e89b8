#include "plot/catalogue_layer.h"

namespace {
CatalogueLayerProc installedLayer = nullptr;
}

void setCatalogueLayer(CatalogueLayerProc proc) {
  installedLayer = proc;
}

CatalogueLayerProc catalogueLayer() {
  return installedLayer;
}
