// MK spectral types as numbers and back: the temperature class and subclass as one scale
// (O0 = 0, B0 = 10, ..., M0 = 60, so "within one subclass" is a difference of at most 1) and the
// luminosity class as a number (I = 1 ... V = 5, a compound such as "IV-V" halfway).
#pragma once

#include <string>

struct MkType {
  double spectralCode;  // 10 x class index (O B A F G K M) + subclass; "B2.5" is 12.5
  double luminosity;    // 1 (I, Ia, Iab, Ib) ... 5 (V); 4.5 for "IV-V"; 0 when none was given
};

// Reads a type as catalogues write it ("G8 III", "B2.5V", "K0 IIIb", "A5/A6V", "B1-2III",
// "M4.5E V", "MPF4 V"): the first class letter with its number, the luminosity class after it.
// A range or alternative keeps its first member; peculiarity suffixes are ignored. Returns false
// when no class letter with a number is found (then `type` is unchanged).
bool parseMkType(const std::string& text, MkType& type);

// The type as the field writes it: "G8 III", "B2.5 V", "K0 IV-V"; the subclass rounded to a half
// and the luminosity class to a half; no luminosity part when luminosity is 0.
std::string formatMkType(const MkType& type);

// The three luminosity groups of a scoring: 0 supergiants (I), 1 giants (III, II), 2 dwarfs and
// subgiants (V, IV). A compound class counts by its brighter part ("III-IV" is a giant).
int luminosityGroup(double luminosity);

// Whether two types fall in one luminosity group; a type without a luminosity class is in every
// group.
bool sameLuminosityGroup(const MkType& a, const MkType& b);

// Whether two types are alike: within one subclass and in one luminosity group.
bool likeTyped(const MkType& a, const MkType& b);
