/*
 * Defines the zero-initialised record that painting and pointer input share.
 */
#include "plot/plot_state.h"

PlotState thePlotState{};
