// The meaning of SDSS's pixel mask bits (its SPPIXMASK, the same in the spSpec images of DR1-DR7
// and in the tables of the `spec` files of DR8 and later): which bits make a pixel unusable, and
// which only inform.
#pragma once

#include <cstdint>

// The bits of an SDSS pixel mask that leave a pixel out. SDSS sets FULLREJECT, NOSKY and NODATA
// where the pixel has no measurement (its inverse variance is 0), COMBINEREJ in the and-mask
// where every exposure was rejected, and BRIGHTSKY where the sky outshines the flux by ten
// times its error. The others inform: the fibre-wide bits 0-15 (MANYBADCOLUMNS, a fibre with
// some bad columns, among them) and NEARBADPIXEL, LOWFLAT, PARTIALREJECT, SCATTEREDLIGHT,
// CROSSTALK, BADFLUXFACTOR, BADSKYCHI and REDMONSTER, on pixels that are measured.
constexpr std::uint32_t kSdssFullReject = 1u << 18;
constexpr std::uint32_t kSdssNoSky = 1u << 22;
constexpr std::uint32_t kSdssBrightSky = 1u << 23;
constexpr std::uint32_t kSdssNoData = 1u << 24;
constexpr std::uint32_t kSdssCombineReject = 1u << 25;
constexpr std::uint32_t kSdssUnusableBits =
    kSdssFullReject | kSdssNoSky | kSdssBrightSky | kSdssNoData | kSdssCombineReject;

// Whether a pixel whose SDSS mask holds `value` (as read, a number) is left out: any unusable
// bit set, or a value that is no mask of 32 bits at all.
inline bool sdssPixelUnusable(double value) {
  if (!(value >= 0.0 && value < 4294967296.0)) return true;
  return (static_cast<std::uint32_t>(value) & kSdssUnusableBits) != 0;
}
