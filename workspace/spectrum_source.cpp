/*
 * Opens a spectrum file and peeks at up to 16 bytes to tell FITS from text.
 */
#include "workspace/spectrum_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "fits/fits_spectrum.h"

SpectrumSource openSpectrumFile(const char* path) {
  errno = 0;
  const RegularFile opened = openRegularFile(path);
  if (opened.descriptor < 0) return {opened, opened.notRegular ? 0 : errno, false};
  char head[16];
  const ssize_t got = pread(opened.descriptor, head, sizeof head, 0);
  // An empty file or a failed peek counts as text.
  return {opened, 0, got > 0 && startsLikeFits(head, static_cast<std::size_t>(got))};
}
