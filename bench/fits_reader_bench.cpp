// How fast a 16000-sample spectrum is read into a slot from FITS, as a 1-D float image and as a
// binary table of one row per sample, beside the same spectrum as text ("%8.2f %f" lines), all
// through readSpectrumFile. Prints the time per file, each FITS layout's ratio to the text, and
// the image read's ratio to CFITSIO's own fits_read_img of the same file (open, read, close),
// timed as interleaved pairs.
#include <benchmark/benchmark.h>
#include <fitsio.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_times.h"
#include "bench/paired_ratio.h"
#include "workspace/spectrum_file.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSamples = 16000;

// The three files, made once in a private temporary directory and removed at exit.
struct FitsFixture {
  fs::path dir;
  fs::path text;
  fs::path image;
  fs::path table;

  FitsFixture() {
    std::string pattern = (fs::temp_directory_path() / "korva-fits-bench-XXXXXX").string();
    dir = mkdtemp(pattern.data());
    text = dir / "spectrum.out";
    image = dir / "image.fits";
    table = dir / "table.fits";
    std::vector<double> wavelength(kSamples);
    std::vector<float> flux(kSamples);
    std::FILE* file = std::fopen(text.c_str(), "wb");
    char line[64];
    for (int i = 0; i < kSamples; ++i) {
      wavelength[i] = 3800.0 + i * 0.05;
      const double f = 1.0 + 0.3 * std::sin(i * 0.01) - 0.2 * std::exp(-(i % 900) / 40.0);
      std::snprintf(line, sizeof line, "%8.2f %f\n", wavelength[i], f);
      std::fputs(line, file);
      flux[i] = static_cast<float>(f);
    }
    std::fclose(file);

    int status = 0;
    fitsfile* fits = nullptr;
    long axis = kSamples;
    double crval = 3800.0;
    double cdelt = 0.05;
    fits_create_file(&fits, image.c_str(), &status);
    fits_create_img(fits, FLOAT_IMG, 1, &axis, &status);
    fits_write_img(fits, TFLOAT, 1, kSamples, flux.data(), &status);
    fits_write_key(fits, TDOUBLE, "CRVAL1", &crval, nullptr, &status);
    fits_write_key(fits, TDOUBLE, "CDELT1", &cdelt, nullptr, &status);
    fits_close_file(fits, &status);

    char* names[] = {const_cast<char*>("WAVELENGTH"), const_cast<char*>("FLUX")};
    char* forms[] = {const_cast<char*>("D"), const_cast<char*>("E")};
    char* units[] = {const_cast<char*>("Angstrom"), const_cast<char*>("")};
    fits_create_file(&fits, table.c_str(), &status);
    fits_create_img(fits, FLOAT_IMG, 0, nullptr, &status);
    fits_create_tbl(fits, BINARY_TBL, kSamples, 2, names, forms, units, "SPECTRUM", &status);
    fits_write_col(fits, TDOUBLE, 1, 1, 1, kSamples, wavelength.data(), &status);
    fits_write_col(fits, TFLOAT, 2, 1, 1, kSamples, flux.data(), &status);
    fits_close_file(fits, &status);
    if (status != 0) std::fprintf(stderr, "fits_reader_bench: CFITSIO status %d\n", status);
  }
  ~FitsFixture() { fs::remove_all(dir); }
};

const FitsFixture& fixture() {
  static const FitsFixture made;
  return made;
}

void readInto(benchmark::State& state, const fs::path& path) {
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  for (auto _ : state) {
    readSpectrumFile(*ws, 0, path.c_str(), nullptr);
    benchmark::DoNotOptimize(ws->slots[0].sourcePoints[kSamples - 1]);
  }
  if (ws->slots[0].pointCount != kSamples) state.SkipWithError("wrong number of samples");
}

void BM_text(benchmark::State& state) {
  readInto(state, fixture().text);
}
void BM_fitsImage(benchmark::State& state) {
  readInto(state, fixture().image);
}
void BM_fitsTable(benchmark::State& state) {
  readInto(state, fixture().table);
}

// The median of five runs of each, so that a burst of load moves no ratio much.
constexpr int kRepetitions = 5;
BENCHMARK(BM_text)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fitsImage)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);
BENCHMARK(BM_fitsTable)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

// The summary of the figures the code is judged by, in microseconds.
void printSummary(std::map<std::string, double> times) {
  std::printf("\nA spectrum of %d samples, read into a slot:\n", kSamples);
  const double text = times["BM_text"];
  for (const char* name : {"BM_text", "BM_fitsImage", "BM_fitsTable"}) {
    const double us = times[name];
    std::printf("  %-14s %9.1f us per file", name, us);
    if (text > 0 && name != std::string("BM_text")) {
      std::printf("  %.2f times the text (goal: at most 1)", us / text);
    }
    std::printf("\n");
  }
}

// CFITSIO alone: the image of the file at `path` read as floats, as a program using the
// library directly would.
void readWithCfitsio(const fs::path& path, std::vector<float>& flux) {
  int status = 0;
  fitsfile* fits = nullptr;
  int anyNull = 0;
  fits_open_file(&fits, path.c_str(), READONLY, &status);
  fits_read_img(fits, TFLOAT, 1, kSamples, nullptr, flux.data(), &anyNull, &status);
  fits_close_file(fits, &status);
  if (status != 0) std::fprintf(stderr, "fits_reader_bench: CFITSIO status %d\n", status);
}

// The image read into a slot against CFITSIO's own read of it.
void printCfitsioRatio() {
  auto ws = std::make_unique<Workspace>();
  resetWorkspace(*ws);
  std::vector<float> flux(kSamples);
  const fs::path& image = fixture().image;
  const PairedTimes t = timePairs([&] { readSpectrumFile(*ws, 0, image.c_str(), nullptr); },
                                  [&] { readWithCfitsio(image, flux); }, 301);
  std::printf("  the image into a slot beside CFITSIO's fits_read_img (goal: at most 1.5):\n  ");
  printPairs("readSpectrumFile", "fits_read_img", t);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MedianTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printSummary(reporter.times());
  printCfitsioRatio();
  return 0;
}
