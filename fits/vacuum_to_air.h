// Vacuum wavelengths to air wavelengths, for spectra from archives that give them in vacuum while
// the line catalogue and the standards are in air.
#pragma once

// Below this, wavelengths are given in vacuum by convention and are never converted.
constexpr double kShortestAirWavelengthAngstrom = 2000.0;

// The air wavelength of a vacuum wavelength, both in angstrom: the vacuum wavelength divided by
// the refractive index of standard air, by Edlen's formula as adopted by the IAU (Morton 1991,
// ApJS 77, 119). Wavelengths below 2000 angstrom (and values that are not finite) are returned
// as they are.
double vacuumToAirAngstrom(double vacuumAngstrom);
