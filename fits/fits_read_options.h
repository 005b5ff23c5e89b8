// The choices a caller can make when a FITS file holds more than one spectrum.
#pragma once

// Which spectrum of a file that holds several is read; every field 0 takes the first, and the
// reader's note says which was read.
struct FitsReadOptions {
  int fiber = 0;     // the fibre (from 1) of an SDSS spPlate image; 0: fibre 1
  int aperture = 0;  // the aperture (an image line, from 1) of an IRAF multispec, equispec or
                     // apall image; 0: aperture 1
  int band = 0;      // the band (from 1) of an IRAF apall cube; 0: band 1, the optimal extraction
};
