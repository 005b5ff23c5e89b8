/*
 * Stores a reference library in one binary file, reads it back, and derives the data that typing
 * works with. Writer and reader must agree field by field: signature, version, counts, grid
 * constants, resolution, then the stars, then 16-bit samples. The broadened levels and sample
 * weights are not stored; prepareLevels computes them after each load, and the weights last,
 * because they are learned from one of the levels. Star s occupies samples s * kTypingPixels
 * onwards in spectra and in each level, and the loops here depend on that layout.
 */
#include "typing/reference_library.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "typing/log_grid.h"
#include "typing/preparation.h"

namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'A', 'R', 'E', 'F'};
constexpr std::uint32_t kVersion = 1;
// The largest storable value is 65535 / 30000, about 2.18, and rounding costs at most half a step.
constexpr double kQuantum = 1.0 / 30000.0;  // flux over continuum is stored in 16-bit steps of this

void putU32(std::string& out, std::uint32_t v) {
  // Shifting out the bytes fixes the order in the file whatever the byte order of the machine.
  for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xff);
}

void putF64(std::string& out, double v) {
  std::uint64_t bits;
  // Copies the bit pattern, so doubles come back exactly. The reader's equality test on the grid
  // constants depends on this, and NaN parameters survive as well.
  std::memcpy(&bits, &v, sizeof bits);
  for (int b = 0; b < 8; ++b) out += static_cast<char>((bits >> (8 * b)) & 0xff);
}

void putText(std::string& out, const std::string& text) {
  putU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads little-endian fields from a byte string; `ok` turns false at the first read past its end.
struct Reader {
  // A reference, so the string must outlive the reader.
  const std::string& bytes;
  std::size_t at = 0;
  bool ok = true;

  std::uint64_t unsignedOf(int size) {
    // at moves only after a successful check, so it stays within the string and the subtraction
    // does not wrap.
    if (bytes.size() - at < static_cast<std::size_t>(size) || at > bytes.size()) {
      ok = false;
      return 0;
    }
    std::uint64_t v = 0;
    for (int b = 0; b < size; ++b)
      v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + b])) << (8 * b);
    at += size;
    return v;
  }
  double f64() {
    std::uint64_t bits = unsignedOf(8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string text() {
    std::uint64_t size = unsignedOf(4);
    // Checked before substr, which would quietly return a shorter string for a length beyond the
    // end.
    if (!ok || bytes.size() - at < size) {
      ok = false;
      return {};
    }
    std::string t = bytes.substr(at, size);
    at += size;
    return t;
  }
};

}  // namespace

bool writeReferenceLibrary(const ReferenceLibrary& library, const std::string& path,
                           std::string& error) {
  std::string out(kMagic, sizeof kMagic);
  putU32(out, kVersion);
  putU32(out, static_cast<std::uint32_t>(library.stars.size()));
  putU32(out, kTypingPixels);
  putF64(out, kTypingStartAngstrom);
  putF64(out, kTypingLnStep);
  putF64(out, library.fwhmAngstrom);
  for (const ReferenceStar& star : library.stars) {
    putText(out, star.file);
    putText(out, star.type);
    putF64(out, star.teffK);
    putF64(out, star.logg);
    putF64(out, star.feh);
  }
  for (float v : library.spectra) {
    // A flux ratio of 1.25 becomes 37500, stored as the bytes 7C 92. Values out of range are
    // clamped, since wrapping would turn a high peak into a low one.
    long q = std::lround(v / kQuantum);
    q = q < 0 ? 0 : (q > 65535 ? 65535 : q);
    out += static_cast<char>(q & 0xff);
    out += static_cast<char>((q >> 8) & 0xff);
  }
  // Written beside the target and renamed over it, so a failed write leaves an existing library as
  // it was. The inner block closes the file before the rename.
  std::string temporary = path + ".partial";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Flushed before the test, so that an error in writing buffered data is seen here.
    file.flush();
    if (!file) {
      error = "cannot write " + temporary;
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

bool readReferenceLibrary(const std::string& path, ReferenceLibrary& library, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = path + " is not a reference library";
    return false;
  }
  Reader in{bytes, sizeof kMagic};
  // The declarators are initialised from left to right, so these reads follow the order of the
  // file.
  std::uint64_t version = in.unsignedOf(4), count = in.unsignedOf(4), pixels = in.unsignedOf(4);
  double start = in.f64(), step = in.f64();
  // The caller's library is changed from here on, so after a false return its contents are not to
  // be used.
  library.fwhmAngstrom = in.f64();
  // Exact comparison is intended: a file made for another grid has samples at other wavelengths.
  // The negated range test also rejects a NaN resolution, and the limit on count bounds the size
  // computed below.
  if (!in.ok || version != kVersion || pixels != kTypingPixels || start != kTypingStartAngstrom ||
      step != kTypingLnStep || !(library.fwhmAngstrom > 0.0 && library.fwhmAngstrom < 20.0) ||
      count == 0 || count > 1000000) {
    error = path + " is not a reference library of this version";
    return false;
  }
  library.stars.clear();
  for (std::uint64_t s = 0; s < count && in.ok; ++s) {
    ReferenceStar star;
    star.file = in.text();
    star.type = in.text();
    star.teffK = in.f64();
    star.logg = in.f64();
    star.feh = in.f64();
    // parseMkType leaves mk alone when it fails, so such a star keeps a NaN code. It stays in the
    // library but is like-typed with no other.
    star.mk = MkType{std::numeric_limits<double>::quiet_NaN(), 0.0};
    parseMkType(star.type, star.mk);
    library.stars.push_back(star);
  }
  // What remains must be exactly two bytes per sample, so surplus bytes are rejected as well.
  if (!in.ok || bytes.size() - in.at != count * pixels * 2) {
    error = path + " is truncated";
    return false;
  }
  library.spectra.resize(count * pixels);
  for (std::size_t i = 0; i < library.spectra.size(); ++i) {
    auto lo = static_cast<unsigned char>(bytes[in.at + 2 * i]);
    auto hi = static_cast<unsigned char>(bytes[in.at + 2 * i + 1]);
    library.spectra[i] = static_cast<float>((lo | (hi << 8)) * kQuantum);
  }
  prepareLevels(library);
  return true;
}

namespace {

constexpr std::size_t kMinLearningStars = 30;
constexpr double kLearningLevelAngstrom = 4.5;

// Whether two stars count as like-typed when the sample weights are learned.
bool likeTyped(const MkType& a, const MkType& b) {
  // G9 III and K0 III (49 and 50) are alike across the class border; K0 III and K1.5 III are not.
  // A NaN code fails the comparison. A star without a luminosity class matches any group.
  return std::fabs(a.spectralCode - b.spectralCode) <= 1.0 &&
         (a.luminosity == 0 || b.luminosity == 0 ||
          luminosityGroup(a.luminosity) == luminosityGroup(b.luminosity));
}

void learnSampleWeights(ReferenceLibrary& library) {
  const std::size_t count = library.stars.size();
  library.sampleWeights.assign(kTypingPixels, 1.0f);
  if (count < kMinLearningStars) return;
  // The pairs do not depend on the sample, so they are found once rather than for each of the
  // kTypingPixels samples.
  std::vector<std::vector<std::size_t>> like(count);
  for (std::size_t s = 0; s < count; ++s)
    for (std::size_t t = 0; t < count; ++t)
      if (t != s && likeTyped(library.stars[s].mk, library.stars[t].mk)) like[s].push_back(t);
  const std::vector<float>& spectra = library.levels[nearestLevel(library, kLearningLevelAngstrom)];
  for (int i = 0; i < kTypingPixels; ++i) {
    double mean = 0.0;
    for (std::size_t s = 0; s < count; ++s) mean += spectra[s * kTypingPixels + i];
    mean /= static_cast<double>(count);
    double total = 0.0, residual = 0.0;
    for (std::size_t s = 0; s < count; ++s) {
      double v = spectra[s * kTypingPixels + i];
      // A star with no like-typed partner is predicted by the overall mean. It adds equally to
      // both sums and so pulls R^2 towards 0.
      double predicted = mean;
      if (!like[s].empty()) {
        predicted = 0.0;
        for (std::size_t t : like[s]) predicted += spectra[t * kTypingPixels + i];
        predicted /= static_cast<double>(like[s].size());
      }
      total += (v - mean) * (v - mean);
      residual += (v - predicted) * (v - predicted);
    }
    double r2 = total > 0.0 ? 1.0 - residual / total : 0.0;
    // R^2 turns negative when like-typed stars predict worse than the mean. The limits keep the
    // weights between 0.05 and 99; an R^2 of 0.8 gives 4.
    r2 = std::clamp(r2, 0.05 / 1.05, 0.99);
    library.sampleWeights[i] = static_cast<float>(r2 / (1.0 - r2));
  }
}

}  // namespace

std::size_t nearestLevel(const ReferenceLibrary& library, double fwhmAngstrom) {
  std::size_t best = 0;
  // The comparison is strict, so a tie goes to the earlier, sharper level: 4.75 lies between 4.5
  // and 5.0 and gets 4.5.
  for (std::size_t l = 1; l < library.levelFwhm.size(); ++l)
    if (std::fabs(library.levelFwhm[l] - fwhmAngstrom) <
        std::fabs(library.levelFwhm[best] - fwhmAngstrom))
      best = l;
  return best;
}

void prepareLevels(ReferenceLibrary& library) {
  static const double kLevels[] = {2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 7.0};
  library.levelFwhm = {library.fwhmAngstrom};
  // The margin avoids a level almost equal to the library's own. At 2.5 the list starts with 2.5
  // and goes on with 3.0.
  for (double level : kLevels)
    if (level > library.fwhmAngstrom + 0.25) library.levelFwhm.push_back(level);
  library.levels.assign(library.levelFwhm.size(), library.spectra);
  const std::size_t count = library.stars.size();
  for (std::size_t l = 1; l < library.levelFwhm.size(); ++l) {
    // Gaussian widths add in quadrature: going from 2.5 to 4.5 takes a kernel of sqrt(20.25 -
    // 6.25), about 3.74. Each level is made from the original spectra, not from the level before.
    double kernel = std::sqrt(library.levelFwhm[l] * library.levelFwhm[l] -
                              library.fwhmAngstrom * library.fwhmAngstrom);
    // One star at a time, because broadening the whole array would blend the end of one spectrum
    // into the start of the next.
    std::vector<float> star(kTypingPixels);
    for (std::size_t s = 0; s < count; ++s) {
      float* at = library.levels[l].data() + s * kTypingPixels;
      star.assign(at, at + kTypingPixels);
      broadenSpectrum(star, kernel);
      std::copy(star.begin(), star.end(), at);
    }
  }
  learnSampleWeights(library);
}
