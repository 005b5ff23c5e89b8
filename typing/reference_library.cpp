#include "typing/reference_library.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "runs/worker_pool.h"
#include "typing/preparation.h"
#include "workspace/file_replace.h"
#include "workspace/regular_file.h"

namespace {

constexpr char kMagic[8] = {'K', 'O', 'R', 'V', 'A', 'R', 'E', 'F'};
constexpr std::size_t kChecksumAt = 12;    // after the magic and the version
constexpr std::size_t kContentAt = 16;     // what the checksum covers: everything after it
constexpr std::size_t kFixedStarBytes = 4 * 4 + 4 * 8;  // four lengths, four numbers (v3)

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

void putF32(std::string& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  putU32(out, bits);
}

void putText(std::string& out, const std::string& text) {
  putU32(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

std::uint32_t crc32Of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Reads little-endian fields from bytes; `ok` turns false at the first read past their end.
struct Reader {
  std::string_view bytes;
  std::size_t at = 0;
  bool ok = true;

  std::uint64_t unsignedOf(int size) {
    if (at > bytes.size() || bytes.size() - at < static_cast<std::size_t>(size)) {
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
  float f32() {
    auto bits = static_cast<std::uint32_t>(unsignedOf(4));
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  std::string text() {
    std::uint64_t size = unsignedOf(4);
    if (!ok || size > kLongestReferenceText || bytes.size() - at < size) {
      ok = false;
      return {};
    }
    std::string t(bytes.substr(at, size));
    at += size;
    return t;
  }
};

// Whether a stored value can be a flux over continuum or a weight: finite and not negative.
bool storable(float v) { return std::isfinite(v) && v >= 0.0f; }

// The resolution star `star` of `library` is at: its own, or the library's when it gives none.
double starFwhm(const ReferenceLibrary& library, const ReferenceStar& star) {
  return star.fwhmAngstrom > 0.0 ? star.fwhmAngstrom : library.fwhmAngstrom;
}

// Whether the library needs version 3 of the layout: a star at a resolution of its own, or with
// a name or source. Else it is written as version 2, as libraries of one resolution always were.
bool needsVersion3(const ReferenceLibrary& library) {
  return std::any_of(library.stars.begin(), library.stars.end(), [&](const ReferenceStar& star) {
    return starFwhm(library, star) != library.fwhmAngstrom || !star.name.empty() ||
           !star.source.empty();
  });
}

}  // namespace

std::size_t largestReferenceFile() {
  return kContentAt + 4 + 4 + 3 * 8 +
         kMostReferenceStars * (kFixedStarBytes + 4 * kLongestReferenceText) +
         (kMostReferenceStars + 1) * kTypingPixels * sizeof(float);
}

std::string encodeReferenceLibrary(const ReferenceLibrary& library) {
  std::string out(kMagic, sizeof kMagic);
  const bool version3 = needsVersion3(library) || library.readVersion == kReferenceFormatVersion;
  putU32(out, version3 ? kReferenceFormatVersion : kOldestReferenceFormatVersion);
  putU32(out, 0);  // the checksum, set below
  putU32(out, static_cast<std::uint32_t>(library.stars.size()));
  putU32(out, kTypingPixels);
  putF64(out, kTypingStartAngstrom);
  putF64(out, kTypingLnStep);
  putF64(out, library.fwhmAngstrom);
  for (const ReferenceStar& star : library.stars) {
    putText(out, star.file);
    putText(out, star.type);
    if (version3) {
      putText(out, star.name);
      putText(out, star.source);
    }
    putF64(out, star.teffK);
    putF64(out, star.logg);
    putF64(out, star.feh);
    if (version3) putF64(out, starFwhm(library, star));
  }
  for (float v : library.spectra) putF32(out, v);
  for (float v : library.sampleWeights) putF32(out, v);
  const std::uint32_t checksum = crc32Of(std::string_view(out).substr(kContentAt));
  for (int b = 0; b < 4; ++b) out[kChecksumAt + b] = static_cast<char>((checksum >> (8 * b)) & 0xff);
  return out;
}

bool decodeReferenceLibrary(std::string_view bytes, const std::string& name,
                            ReferenceLibrary& library, std::string& error) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = name + " is not a reference library";
    return false;
  }
  Reader in{bytes, sizeof kMagic};
  const std::uint64_t version = in.unsignedOf(4);
  const auto stored = static_cast<std::uint32_t>(in.unsignedOf(4));
  if (in.ok && (version < kOldestReferenceFormatVersion || version > kReferenceFormatVersion)) {
    error = name + " is a reference library of version " + std::to_string(version) +
            "; this program reads versions " + std::to_string(kOldestReferenceFormatVersion) +
            " and " + std::to_string(kReferenceFormatVersion) +
            ": make it again with this program's korva-make-reference";
    return false;
  }
  if (!in.ok || crc32Of(bytes.substr(kContentAt)) != stored) {
    error = name + " is damaged: its checksum does not match";
    return false;
  }
  const std::uint64_t count = in.unsignedOf(4), pixels = in.unsignedOf(4);
  const double start = in.f64(), step = in.f64();
  library = ReferenceLibrary{};
  library.checksum = stored;
  library.readVersion = static_cast<std::uint32_t>(version);
  library.fwhmAngstrom = in.f64();
  const std::string wrong = name + " is not a reference library of this version";
  if (!in.ok || pixels != kTypingPixels || start != kTypingStartAngstrom ||
      step != kTypingLnStep || !(library.fwhmAngstrom > 0.0 && library.fwhmAngstrom < 20.0) ||
      count == 0 || count > kMostReferenceStars) {
    error = wrong;
    return false;
  }
  for (std::uint64_t s = 0; s < count && in.ok; ++s) {
    ReferenceStar star;
    star.file = in.text();
    star.type = in.text();
    if (version == 3) {
      star.name = in.text();
      star.source = in.text();
      // The name goes into a cell of the summary: a tab or line break would break its row.
      if (std::any_of(star.name.begin(), star.name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        error = wrong;
        return false;
      }
    }
    star.teffK = in.f64();
    star.logg = in.f64();
    star.feh = in.f64();
    star.fwhmAngstrom = version == 3 ? in.f64() : library.fwhmAngstrom;
    // A star is never sharper than its library, nor coarser than the levels it is broadened in.
    if (!(star.fwhmAngstrom >= library.fwhmAngstrom &&
          star.fwhmAngstrom <= std::max(library.fwhmAngstrom, kCoarsestReferenceAngstrom))) {
      error = wrong;
      return false;
    }
    star.mk = MkType{std::numeric_limits<double>::quiet_NaN(), 0.0};
    parseMkType(star.type, star.mk);
    library.stars.push_back(star);
  }
  if (!in.ok || bytes.size() - in.at != (count + 1) * pixels * sizeof(float)) {
    error = wrong;
    return false;
  }
  library.spectra.resize(count * pixels);
  library.sampleWeights.resize(pixels);
  if constexpr (std::endian::native == std::endian::little) {
    // The file's own byte order: the samples are copied as they stand.
    std::memcpy(library.spectra.data(), bytes.data() + in.at, library.spectra.size() * sizeof(float));
    std::memcpy(library.sampleWeights.data(),
                bytes.data() + in.at + library.spectra.size() * sizeof(float),
                library.sampleWeights.size() * sizeof(float));
  } else {
    for (float& v : library.spectra) v = in.f32();
    for (float& v : library.sampleWeights) v = in.f32();
  }
  if (!std::all_of(library.spectra.begin(), library.spectra.end(), storable) ||
      !std::all_of(library.sampleWeights.begin(), library.sampleWeights.end(), storable)) {
    error = wrong;
    return false;
  }
  return true;
}

bool writeReferenceLibrary(ReferenceLibrary& library, const std::string& path,
                           std::string& error) {
  const std::string bytes = encodeReferenceLibrary(library);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  removeDeadTemporaries(folder.empty() ? "." : folder.c_str());
  if (!replaceFileContents(path.c_str(), bytes, &error)) {
    error = "cannot write " + path + ": " + error;
    return false;
  }
  library.checksum = static_cast<std::uint32_t>(Reader{bytes, kChecksumAt}.unsignedOf(4));
  return true;
}

bool readReferenceLibrary(const std::string& path, ReferenceLibrary& library, std::string& error) {
  std::string bytes, whyNot;
  if (!readBoundedRegularFile(path.c_str(), largestReferenceFile(), bytes, whyNot)) {
    error = "cannot read the reference library " + path + ": " + whyNot;
    return false;
  }
  if (!decodeReferenceLibrary(bytes, path, library, error)) return false;
  prepareLevels(library);
  return true;
}

namespace {

constexpr std::size_t kMinLearningStars = 30;
constexpr double kLearningLevelAngstrom = 4.5;

// The median of `values` (the mean of the middle two for an even count); reorders them.
double medianOf(std::vector<float>& values) {
  const std::size_t half = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(half), values.end());
  const double upper = values[half];
  if (values.size() % 2 == 1) return upper;
  return 0.5 * (upper + *std::max_element(values.begin(), values.begin() + static_cast<long>(half)));
}

}  // namespace

void learnSampleWeights(ReferenceLibrary& library) {
  const std::size_t count = library.stars.size();
  library.sampleWeights.assign(kTypingPixels, 1.0f);
  if (count < kMinLearningStars) return;
  std::vector<std::vector<std::size_t>> like(count);
  for (std::size_t s = 0; s < count; ++s)
    for (std::size_t t = 0; t < count; ++t)
      if (t != s && likeTyped(library.stars[s].mk, library.stars[t].mk)) like[s].push_back(t);
  const LevelSpectra& spectra = library.levels[nearestLevel(library, kLearningLevelAngstrom)];
  runOnPool(kTypingPixels, coreCount(), [&](std::size_t i) {
    std::vector<float> column(count), scratch, spread(count);
    for (std::size_t s = 0; s < count; ++s) column[s] = spectra[s * kTypingPixels + i];
    scratch = column;
    const double centre = medianOf(scratch);
    for (std::size_t s = 0; s < count; ++s) {
      double predicted = centre;
      if (!like[s].empty()) {
        scratch.clear();
        for (std::size_t t : like[s]) scratch.push_back(column[t]);
        predicted = medianOf(scratch);
      }
      spread[s] = static_cast<float>(std::fabs(column[s] - predicted));
    }
    const double residual = medianOf(spread);
    for (std::size_t s = 0; s < count; ++s) spread[s] = static_cast<float>(std::fabs(column[s] - centre));
    const double total = medianOf(spread);
    double r2 = total > 0.0 ? 1.0 - (residual / total) * (residual / total) : 0.0;
    r2 = std::clamp(r2, 0.05 / 1.05, 0.99);
    library.sampleWeights[i] = static_cast<float>(r2 / (1.0 - r2));
  });
}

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
  for (double level : kLevels)
    if (level > library.fwhmAngstrom + 0.25) library.levelFwhm.push_back(level);
  library.groupFwhm.clear();
  library.starGroup.assign(library.stars.size(), -1);
  for (const ReferenceStar& star : library.stars)
    if (starFwhm(library, star) > library.fwhmAngstrom) library.groupFwhm.push_back(starFwhm(library, star));
  std::sort(library.groupFwhm.begin(), library.groupFwhm.end());
  library.groupFwhm.erase(std::unique(library.groupFwhm.begin(), library.groupFwhm.end()),
                          library.groupFwhm.end());
  for (std::size_t s = 0; s < library.stars.size(); ++s) {
    const double own = starFwhm(library, library.stars[s]);
    if (own > library.fwhmAngstrom)
      library.starGroup[s] = static_cast<int>(
          std::lower_bound(library.groupFwhm.begin(), library.groupFwhm.end(), own) -
          library.groupFwhm.begin());
  }
  // A library made in memory whose weights were never learned weighs every sample alike.
  if (library.sampleWeights.size() != static_cast<std::size_t>(kTypingPixels))
    library.sampleWeights.assign(kTypingPixels, 1.0f);
  const std::size_t count = library.stars.size(), levels = library.levelFwhm.size();
  const int threads = coreCount();
  // The levels are made here, before any thread, so that their room is taken first; each is then
  // first touched whole by a thread of its own (tens of megabytes, which one thread would take
  // longer to fault in than all of them to broaden), and broadened in one task per level and
  // star, each writing its own star of its own level.
  library.levels.clear();
  for (std::size_t l = 0; l < levels; ++l) library.levels.emplace_back(library.spectra.size());
  runOnPool(levels, threads, [&](std::size_t l) {
    if (l == 0)
      std::copy(library.spectra.begin(), library.spectra.end(), library.levels[0].begin());
    else
      std::fill(library.levels[l].begin(), library.levels[l].end(), 0.0f);
  });
  runOnPool((levels - 1) * count, threads, [&](std::size_t task) {
    const std::size_t l = 1 + task / count, s = task % count;
    const double own = starFwhm(library, library.stars[s]);
    const float* from = library.spectra.data() + s * kTypingPixels;
    std::vector<float> star(from, from + kTypingPixels);
    // Broadened from its own resolution; held at it where the level is sharper.
    if (library.levelFwhm[l] > own)
      broadenSpectrum(star, std::sqrt(library.levelFwhm[l] * library.levelFwhm[l] - own * own));
    std::copy(star.begin(), star.end(), library.levels[l].data() + s * kTypingPixels);
  });
}
