// Headers whose axis lengths (NAXISn) stand somewhere after NAXIS rather than right behind it,
// as some writers leave them (astropy reads them): put in the place CFITSIO requires them.
#pragma once

#include <cstddef>
#include <string>

// Moves the NAXISn cards of the header that starts at `from` in the `size` bytes at `content` to
// right after its NAXIS card, in axis order; the cards between them shift down, no byte of a card
// changes and the header keeps its length. Only cards up to the END card (or the last whole card)
// are looked at. Returns what a user should be told ("NAXIS1 stood at card 77, not right after
// NAXIS (card 3), and was read from there"); empty when every card stood in place, or when NAXIS
// or one of the NAXISn is missing, and then nothing is moved.
std::string putAxisCardsInPlace(char* content, std::size_t size, std::size_t from);
