// One-dimensional spectra in FITS files, read with CFITSIO: a 1-D image with a linear or
// logarithmic dispersion (in the primary array or the first extension), or a table with a
// wavelength and a flux column (one row per sample, or one row of array cells). Gzip-compressed
// files are read too. Touches no window and no workspace.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fits/fits_pixel_detail.h"
#include "fits/fits_read_options.h"
#include "workspace/regular_file.h"
#include "workspace/workspace.h"

// Largest file that is read.
constexpr std::size_t kMaxFitsBytes = std::size_t{1} << 30;
// Largest decompressed content of a gzip file that is read: thousands of times what a slot holds,
// yet a small gzip bomb stops here, not at a gigabyte for every read running at once.
constexpr std::size_t kMaxDecompressedFitsBytes = std::size_t{128} << 20;
// The most samples a FITS spectrum gives a reader that keeps them all (the classification thins
// them to what its grid needs only after).
constexpr std::size_t kMaxFitsSamples = std::size_t{1} << 22;

// What a read found besides the samples.
struct FitsReadInfo {
  bool convertedToAir;    // the file gave vacuum wavelengths; they were converted to air; false
  bool overflowed;        // more valid samples followed the first maxSamples; they were left out
  std::string note = {};  // the choice the file's layout held, for a warning; empty: none
};

// Whether content starting with these bytes goes to the FITS reader: a FITS primary header
// ("SIMPLE  =") or a gzip stream (whose content must then be FITS).
bool startsLikeFits(const void* bytes, std::size_t size);

// Reads the FITS spectrum (or gzip-compressed FITS spectrum) held in [bytes, bytes + size).
// On success `out` holds the valid samples in ascending wavelength, in angstrom (air), at most
// `maxSamples` of them: the first ones in the file's order when there are more, and then
// info.overflowed is set. Blank, NaN and infinite values are left out. Returns false with a short
// reason in `error` ("no wavelength axis", "the file is truncated", ...) when the content holds
// no spectrum that can be read; `out` and `info` are then unspecified.
// `options` chooses among the spectra of a file that holds several (FitsReadOptions); by default
// the first is read and info.note says so.
// Where `detail` is given, it gets on success every pixel of the spectrum read (FitsPixelDetail),
// in the file's order, up to the last one kept when the samples overflowed: the samples are
// exactly its pixels not left out, in ascending wavelength. Left alone where null.
bool readFitsSpectrumFromMemory(const void* bytes, std::size_t size,
                                std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                                FitsReadInfo& info, std::string& error,
                                const FitsReadOptions& options = {},
                                FitsPixelDetail* detail = nullptr);

// The same for the regular file open at `opened` (from openRegularFile), read whole from its
// start into memory; the descriptor stays open.
bool readOpenFitsSpectrum(const RegularFile& opened, std::vector<SpectrumPoint>& out,
                          std::size_t maxSamples, FitsReadInfo& info, std::string& error,
                          const FitsReadOptions& options = {}, FitsPixelDetail* detail = nullptr);

// The same for the regular file at `path`, read whole into memory first: the name is never
// handed to CFITSIO, so brackets, '+' or a "mem://" prefix in it cannot change what is read.
// This is the entry for code that reads spectra without a window (the standards of a run).
bool readFitsSpectrum(const char* path, std::vector<SpectrumPoint>& out, std::size_t maxSamples,
                      FitsReadInfo& info, std::string& error, const FitsReadOptions& options = {},
                      FitsPixelDetail* detail = nullptr);
