// Why a spectrum file gave no spectrum, worded once so that every front end says the same.
#pragma once

#include <string>

struct SpectrumReadFailure {
  int errorNumber;      // errno of the failed open or read; 0 when there is none to give
  bool notPlainFile;    // a folder, a pipe or a device stands at the path
  std::string refusal;  // the FITS reader's reason, or why a text too large was refused
  bool noDataLine;      // read to its end, but it gave no sample
};

// The reason, to follow the file's name and ": " in a message: "cannot be read: it is not a
// regular file", "cannot be read: " and the refusal, "cannot be read: no such file or
// directory" (the system's words for the errno, from lower case), "holds no spectrum: no line
// begins with two numbers", else "cannot be read". The first that applies, in that order.
std::string spectrumReadFailureText(const SpectrumReadFailure& failure);
