// A spectrum divided by the pseudo-continuum the typing fits to it, at its own wavelengths, so a
// raw spectrum can be laid over the library's references (flux over continuum) by eye.
#pragma once

#include <string>
#include <vector>

// Fills `scaled` with each of the `count` fluxes (wavelengths ascending, angstrom) divided by
// the typing's pseudo-continuum of the spectrum: fitted on 3800-4610 A as the typing fits it,
// interpolated between the grid's samples and held at its first and last value beyond them.
// Returns false with `why` ("does not cover 50 A of 3800-4610 A with positive flux") when the
// spectrum gives no continuum; `scaled` is then left as it was.
bool scaleToContinuum(const float* wavelength, const float* flux, int count,
                      std::vector<float>& scaled, std::string& why);
