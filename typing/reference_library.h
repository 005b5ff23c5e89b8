// The reference library: real stars with published MK types and parameters, each spectrum on the
// log grid divided by its continuum, with the weights of the grid samples learned from them, kept
// in one binary file guarded by a checksum (layout in docs/typing.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "typing/log_grid.h"
#include "typing/mk_type.h"

// Allocates as std::allocator does but leaves new elements uninitialised: a level of the library
// is written whole right after it is made, by the threads that broaden it, so that its pages are
// first touched there and its room is taken before those threads are made.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U, typename... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    if constexpr (sizeof...(Arguments) == 0)
      ::new (static_cast<void*>(at)) U;
    else
      ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
};

// The spectra of one level: stars x kTypingPixels values, laid out as ReferenceLibrary::spectra.
using LevelSpectra = std::vector<float, UninitialisedAllocator<float>>;

struct ReferenceStar {
  std::string file;     // the spectrum's file name as the library was built from it
  std::string type;     // published MK type, as written by its source
  MkType mk;            // the type parsed (luminosity 0 when it gives none)
  double teffK;         // effective temperature, kelvin; NaN when unknown
  double logg;          // surface gravity, log cgs; NaN when unknown
  double feh;           // [Fe/H], dex; NaN when unknown
  double fwhmAngstrom = 0;  // resolution of its spectrum, FWHM in angstrom; 0: the library's
  std::string name{};   // the star's name as its source gives it; empty when not stored
  std::string source{}; // the library it was taken from ("miles", "stelib"); empty when not stored
};

struct ReferenceLibrary {
  double fwhmAngstrom = 2.5;         // resolution of its sharpest spectra, FWHM in angstrom
  std::vector<ReferenceStar> stars;  // in the order of the file
  std::vector<float> spectra;        // stars.size() x kTypingPixels, flux over continuum
  // Per grid sample, how well it tells the library's types apart (learnSampleWeights), stored
  // in the file so that a run reads it and learns nothing.
  std::vector<float> sampleWeights;
  std::uint32_t checksum = 0;  // CRC-32 of the file's content, set when written or read; 0 before
  std::uint32_t readVersion = 0;  // the layout version it was read from; 0 when made here
  // Copies of `spectra` broadened to each resolution of levelFwhm, built by prepareLevels.
  std::vector<double> levelFwhm;            // angstrom, ascending, the first the library's own
  std::vector<LevelSpectra> levels;         // one per levelFwhm, laid out as `spectra`
  // The resolutions of the stars coarser than fwhmAngstrom, ascending, and each star's among
  // them (-1: the library's own), set by prepareLevels. A level sharper than a star holds that
  // star at its own resolution: a reference is never sharpened.
  std::vector<double> groupFwhm;
  std::vector<int> starGroup;
};

// The versions of the file layout this program writes and reads: version 2 when every star is at
// the library's resolution and none has a name or source stored, else version 3, which keeps
// each star's resolution, name and source. A library read from a file is written back in its
// file's version.
inline constexpr std::uint32_t kReferenceFormatVersion = 3;
inline constexpr std::uint32_t kOldestReferenceFormatVersion = 2;

// The coarsest a reference may be: the library's top level, which the coarser trials broaden.
inline constexpr double kCoarsestReferenceAngstrom = 7.0;

// The most stars a library may hold (over ten times the largest stellar library of this
// resolution), and the longest file name or type of one: what bounds the file's size.
inline constexpr std::size_t kMostReferenceStars = 30000;
inline constexpr std::size_t kLongestReferenceText = 1024;

// The largest file a library of kMostReferenceStars can be: anything larger is refused unread.
std::size_t largestReferenceFile();

// The library laid out as its file (docs/typing.md), its checksum over everything after the
// checksum's own field. Needs sampleWeights of kTypingPixels values.
std::string encodeReferenceLibrary(const ReferenceLibrary& library);

// Fills `library` (all but the levels) from the bytes of a file, which `name` names in the
// reasons. False with a reason in `error`: "<name> is not a reference library", "... is a
// reference library of version 1; this program reads versions 2 and 3 ...", "<name> is damaged: its
// checksum does not match", "<name> is not a reference library of this version" (a field out of
// its range).
bool decodeReferenceLibrary(std::string_view bytes, const std::string& name,
                            ReferenceLibrary& library, std::string& error);

// Writes the library to `path` whole or not at all, as every KORVA file is replaced (a locked
// temporary beside it, synced, renamed over it), after removing what killed writers left in the
// folder; sets library.checksum. Returns false with a reason in `error`.
bool writeReferenceLibrary(ReferenceLibrary& library, const std::string& path,
                           std::string& error);

// Reads the library at `path` and prepares its levels. The path is opened as spectra are (a
// plain file only, never waiting on a pipe or a device) and no more is read than a library can
// hold. Returns false with a reason in `error` that names the file ("cannot read the reference
// library <path>: is not a regular file", and those of decodeReferenceLibrary).
bool readReferenceLibrary(const std::string& path, ReferenceLibrary& library, std::string& error);

// Fills levelFwhm and levels: the spectra broadened from the library's resolution to 2.5, 3 ...
// 6 and 7 angstrom (those above its own), its own first; each star from its own resolution, and
// held at it in the levels sharper than it (groupFwhm, starGroup). A star whose resolution is 0
// takes the library's. The stars are shared among threads. A library without sampleWeights
// (made in memory, never learned) gets weights of 1.
void prepareLevels(ReferenceLibrary& library);

// Learns sampleWeights from the library's stars at the level nearest 4.5 angstrom (levels
// prepared): for each sample, R^2 / (1 - R^2) (R^2 at most 0.99, at least 0.05 / 1.05), where
// R^2 = 1 - (m_res / m_tot)^2, m_tot the median absolute difference of the stars' values from
// their median and m_res the median absolute difference of each star's value from the median of
// its like-typed stars (within one subclass, same luminosity group). Medians, not means and
// squares, so that no single star (a continuum gone wrong, an emission line) moves a weight far.
// A library of fewer than 30 stars is too small to learn from: all weights 1.
void learnSampleWeights(ReferenceLibrary& library);

// The index of the level whose resolution is nearest `fwhmAngstrom`.
std::size_t nearestLevel(const ReferenceLibrary& library, double fwhmAngstrom);

// The library's star i at level l: kTypingPixels values.
inline const float* levelSpectrum(const ReferenceLibrary& library, std::size_t level,
                                  std::size_t star) {
  return library.levels[level].data() + star * static_cast<std::size_t>(kTypingPixels);
}
