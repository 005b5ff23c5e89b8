// korva-type-accuracy: the accuracy of korva-type on the realdata collection, with the reference
// library made from MILES as korva-make-reference makes it, written and read back as korva-type
// reads it (or the library file given): JHC 1984 and STELIB (without the stars MILES also holds)
// typed from their files as they are, and MILES cross-validated with each held-out fold degraded.
// With --doc it also puts the report into the given copy of docs/typing.md.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classify/whole_file.h"
#include "tools/accuracy.h"
#include "workspace/file_replace.h"

namespace {

constexpr const char* kUsage =
    "Usage: korva-type-accuracy [--reference LIBRARY] [--doc TYPING.md] REALDATA\n"
    "       (or KORVA_REALDATA=REALDATA)\n"
    "  --reference LIBRARY  score this library file (default: the MILES library made afresh,\n"
    "                       written and read back)\n"
    "  --doc FILE           also write the report into its block in FILE (the block named\n"
    "                       for LIBRARY's file name unless it is miles.korvaref)\n"
    "  --leave-out N        instead, the development figures without each of the N stars\n"
    "                       whose flux over continuum peaks highest\n";

int fail(const std::string& reason) {
  std::fprintf(stderr, "korva-type-accuracy: %s\n", reason.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* env = std::getenv("KORVA_REALDATA");
  std::string folder = env != nullptr ? env : "", reference, doc;
  int suspects = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--reference" || arg == "--doc") && i + 1 < argc) {
      (arg == "--reference" ? reference : doc) = argv[++i];
    } else if (arg == "--leave-out" && i + 1 < argc) {
      suspects = std::atoi(argv[++i]);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fputs(kUsage, stderr);
      return arg == "--help" ? 0 : 2;
    } else {
      folder = arg;
    }
  }
  if (folder.empty()) return fail(std::string("no realdata folder given\n") + kUsage);
  std::vector<RealSpectrum> spectra;
  std::string error;
  if (!readRealSpectra(folder, spectra, error)) return fail(error);
  ReferenceLibrary library;
  std::vector<std::string> skipped;
  const bool made = reference.empty()
                        ? milesLibraryAsShipped(folder, developmentSet(spectra, "miles", {}),
                                                library, skipped, error)
                        : readReferenceLibrary(reference, library, error);
  if (!made) return fail(error);
  for (const std::string& why : skipped)
    std::fprintf(stderr, "korva-type-accuracy: left out %s\n", why.c_str());
  const bool leaveOut = suspects > 0;
  const std::string report = leaveOut ? leaveOneOutReport(folder, spectra, library, suspects)
                                      : accuracyReport(folder, spectra, library);
  std::fputs(report.c_str(), stdout);
  if (doc.empty()) return 0;
  std::string text;
  if (!readWholeFile(doc, text)) return fail("cannot read " + doc);
  const auto [begin, end] = reportMarkers(reference.empty() ? "miles.korvaref" : reference);
  if (!putReportInDocument(text, report, leaveOut ? kLeaveOutBegin : begin.c_str(),
                           leaveOut ? kLeaveOutEnd : end.c_str()))
    return fail(doc + " has no block for the report");
  if (!replaceFileContents(doc.c_str(), text, &error)) return fail("cannot write " + doc + ": " + error);
  return 0;
}
