// The warnings a typing carries beside its type: each a word of the summary's `flags` column.
#pragma once

#include <string>

enum TypingFlag : unsigned {
  kFlagLowSnr = 1u << 0,               // the spectrum is noisy, or samples at the noise floor were left out
  kFlagPartialRange = 1u << 1,         // the input covers only part of 3800-4610 A
  kFlagResolutionEdge = 1u << 2,       // the resolution found is the sharpest or coarsest tried
  kFlagRvEdge = 1u << 3,               // the velocity found lies at the end of the search
  kFlagNeighboursDisagree = 1u << 4,   // the nearest references disagree on the type
  kFlagSparseClass = 1u << 5,          // the library holds few references near the type
  kFlagEmission = 1u << 6,             // emission above the references in Balmer or Ca II cores
};

inline constexpr int kTypingFlagCount = 7;

// The words of the set bits, comma-separated in the order of TypingFlag; "-" when none is set.
std::string typingFlagsText(unsigned flags);
