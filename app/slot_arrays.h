// A slot's own points as the separate wavelength and flux arrays the typing calls take.
#pragma once

#include <vector>

#include "workspace/workspace.h"

// The wavelengths and fluxes of the slot's own points (as read, not raised for the stack), one
// per point, in point order.
void ownPointArrays(const SpectrumSlot& slot, std::vector<float>& wavelength,
                    std::vector<float>& flux);
