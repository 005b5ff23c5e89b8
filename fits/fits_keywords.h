// The header keywords both layouts of a FITS spectrum read, with CFITSIO: numbers, text, the
// wavelength unit and the medium (air or vacuum); and a CFITSIO status told as a reason.
#pragma once

#include <fitsio.h>

#include <string>
#include <vector>

// Our reason for a CFITSIO status: the library's own message stack is never shown.
std::string statusReason(int status);

enum class KeyRead { Absent, Present, Bad };

// Reads a numeric keyword of the current header: Absent when it is missing or has no value,
// Bad when its value is not a finite number.
KeyRead readNumber(fitsfile* file, const char* name, double& value);

// A string keyword, lower case and trimmed; empty when missing or not a string.
std::string readText(fitsfile* file, const char* name);

// Every string value of the keyword `name` in the current header, in the order of its cards,
// each as readText gives it: some files write a keyword twice.
std::vector<std::string> readTexts(fitsfile* file, const char* name);

// Angstrom per wavelength unit (absent: angstrom), or 0 for a unit that is not one we know.
double angstromPerUnit(const std::string& unit);

enum class Medium { Unknown, Air, Vacuum };

// What the header says outright: AIRORVAC ('air' or 'vac...'), else VACUUM (T or F).
Medium mediumKeywords(fitsfile* file);

// The medium of the current header's wavelengths: what it says outright, else what the primary
// header said (`primaryMedium`), else `fallback`.
Medium resolvedMedium(fitsfile* file, Medium primaryMedium, Medium fallback);
