// What the typing compared, laid out to be looked at: the program spectrum as the engine prepared
// it (on the log grid, at rest, divided by its continuum, at the resolution it was compared at)
// and the references it is judged against, each laid over it as the engine lays them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "typing/reference_library.h"
#include "typing/typing_engine.h"

// Why a reference is shown beside the program star.
enum class ReferenceRole {
  nearest,  // the closest of all
  earlier,  // the closest of an earlier type (at least one subclass), same luminosity group
  later,    // the closest of a later type
  next,     // the next of the nearest, when the others leave room
};

// The role as the view and the pictures write it ("nearest", "earlier", "later", "next").
const char* referenceRoleName(ReferenceRole role);

struct ComparedReference {
  std::size_t star;           // index into the library's stars
  ReferenceRole role;         // why it is shown
  double distance;            // weighted rms of program - fitted, as the engine measures it
  std::vector<float> fitted;  // kTypingPixels: offset + scale x reference, laid over the program
};

struct TypeComparison {
  std::vector<float> program;  // kTypingPixels: the prepared program spectrum, 0 where not valid
  std::vector<char> valid;     // 1 where the input covers the sample
  std::size_t level = 0;       // the library level compared at
  std::vector<ComparedReference> references;  // nearest first, at most kComparedReferences
};

constexpr std::size_t kComparedReferences = 4;  // nearest, earlier, later and the next nearest

// Lays the references over the input as typeSpectrum compared it for `result` (which must be
// typed: empty otherwise), at most `references` of them (1: the nearest alone). The distance of
// the nearest equals result.nearest.front().distance.
TypeComparison compareWithReferences(const TypingResult& result, const ReferenceLibrary& library,
                                     std::size_t references = kComparedReferences);

// The difference program - fitted reference at each grid sample, 0 where the program is not valid.
std::vector<float> comparisonDifference(const TypeComparison& comparison,
                                        const ComparedReference& reference);
