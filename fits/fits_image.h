// The 1-D image layout of a FITS spectrum: its pixel count, its dispersion keywords and its
// pixels.
#pragma once

#include <fitsio.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fits/fits_keywords.h"
#include "fits/fits_samples.h"

// The number of pixels of the image in the current HDU if it is a spectrum (one axis, or further
// axes of length 1); 0 for an empty data array; -1 with a reason when its shape cannot be read;
// -2 for an image of more dimensions, whose axis lengths are then in `lengths`.
long long imagePixels(fitsfile* file, std::vector<long long>& lengths, std::string& error);

// The samples of the 1-D image in the current HDU, of `count` pixels from element
// `firstElement` (from 0; an image line of more dimensions, on the same axis) on, from the file
// whose whole content CFITSIO reads is `content`. `note` gets which CTYPE1 was taken where the
// header gives several that disagree (as older HARPS files do); it is left alone otherwise.
// Where the samples' detail is asked for and `sigmaElement` is not -1, the `count` values from
// that element on are the 1-sigma errors of the pixels (NaN where blank or negative).
bool readImage(fitsfile* file, std::string_view content, long long count, SampleCollector& samples,
               Medium headerMedium, std::string& note, std::string& error,
               long long firstElement = 0, long long sigmaElement = -1);
