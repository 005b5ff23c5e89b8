// The check of a FITS header's cards made before CFITSIO sees them: a header that would abort
// CFITSIO, or overflow its arithmetic, is refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Why the header that starts at `from` in `content` (up to its END card; a last card cut short
// is taken with the zeros that pad it) must not reach CFITSIO;
// empty when it may. Every card up to END is looked at, whatever bytes it holds, since CFITSIO
// reads them all as cards. Refused are:
// - a quoted value that is not a FITS string (an opening quote, each quote inside doubled, a
//   closing quote, at most 70 characters with its quotes), wherever CFITSIO finds the value
//   indicator of a card: CFITSIO 4.2 writes past its value buffer for some such values;
// - a keyword with an unquoted value of 69 characters or more: no valid value is that long, and
//   CFITSIO 4.2 copies such a value of a table keyword (TTYPEn...) into a shorter buffer, which
//   aborts the program;
// - an axis length (NAXISn), or the product of them all times the bytes of a value (BITPIX),
//   beyond `maxFileBytes`: no file that is read holds such a data unit, and CFITSIO's own sums
//   of such sizes overflow;
// - a table whose mandatory keywords (BITPIX ... TFIELDS) do not open its header, in order,
//   each a whole number in range: CFITSIO goes on after some bad ones with values it never set;
// - a tile-compressed image (ZIMAGE true), whose tiles CFITSIO's decoders do not read safely.
std::string headerRefusal(std::string_view content, std::size_t from, std::size_t maxFileBytes);
