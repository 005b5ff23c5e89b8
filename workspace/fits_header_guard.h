// The check of a FITS header's cards made before CFITSIO sees them: a header that would abort
// CFITSIO is refused.
#pragma once

#include <cstddef>
#include <string>

// The reason given for a header that CFITSIO must not see.
constexpr char kOverlongValueReason[] = "a header card holds a value too long for any keyword";

// Whether a card of the header that starts at `from` (up to its END card) gives a keyword an
// unquoted value of 69 characters or more. No valid value is that long, and CFITSIO 4.2 copies
// such a value of a table keyword (TTYPEn...) into a shorter buffer, which aborts the program;
// such files are refused first. Every card up to END is looked at, whatever bytes it holds,
// since CFITSIO reads them all as cards.
bool headerHoldsOverlongValue(const std::string& content, std::size_t from);
