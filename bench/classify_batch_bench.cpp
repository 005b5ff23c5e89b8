// The batch classification at survey scale, in whole processes, every ratio from interleaved
// pairs in the same run:
// - generated: 1000 program spectra against 1000 generated standards of about 2000 points;
//   korva-classify on one thread and on all, beside the same work as separate "Auto" runs;
// - real: 1000 spectra of the realdata folder, as found, against 100 MILES spectra divided by
//   their peak; korva-classify on one thread and on all, beside the numpy peer that reads the
//   standards once and gets the lag sums from one sgemm (classify_batch_peer.py), with the
//   agreement of their picks, the share of the report writing (the same run with its reports
//   on a tmpfs), and the memory of runs of 100 and 5000 inputs;
// - survey scale: 10000 realdata spectra (copies, in one folder) against the same standards, on
//   one thread and on all, in each layout of the reports (one folder, spread over subfolders,
//   none), each speed-up read against the machine's own limit (an arithmetic loop on one thread
//   and on all, timed in the same run), and the memory of 10000 inputs against 1000.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/machine_limit.h"
#include "bench/paired_ratio.h"
#include "classify/classification_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kGeneratedStandards = 1000;
constexpr int kInputs = 1000;
constexpr int kSeparateRunSample = 20;  // separate Auto runs timed; the figure is per input
constexpr int kRealStandards = 100;
constexpr int kMemoryInputs[] = {100, 5000};
constexpr int kPairs = 5;

// A private temporary folder, removed at exit.
struct TemporaryFolder {
  fs::path path;
  explicit TemporaryFolder(const fs::path& under) {
    std::string pattern = (under / "korva-batch-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { fs::remove_all(path); }
};

// One whole process: its wall time, its peak resident memory and its exit status.
struct ProcessRun {
  double seconds;
  long maxRssKilobytes;
  int status;  // exit status, or -1 when it did not exit normally
};

// Runs `argv` in `folder` with its output thrown away; `environment` entries are added.
ProcessRun runProcess(const std::vector<std::string>& argv, const fs::path& folder,
                      const std::vector<std::string>& environment = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.insert(env.end(), environment.begin(), environment.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {0.0, 0, -1};
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// korva-classify over the list `inputs` of `folder`, reports into `out`, the summary beside;
// into a fresh folder unless `replacing`, when the reports of the run before are replaced.
ProcessRun runBatch(const fs::path& folder, const std::string& inputs, int jobs,
                    const fs::path& out, bool replacing = false) {
  if (!replacing) fs::remove_all(out);
  return runProcess({KORVA_CLASSIFY_BINARY, "--jobs", std::to_string(jobs), "--from-list", inputs,
                     "--standards-dir", "standards", "--out", out.string(), "--summary",
                     (folder / ("summary-" + inputs)).string()},
                    folder);
}

// A run over the list `inputs` with its reports laid out as `layout` ("folder", "spread", "none").
ProcessRun runSurvey(const fs::path& folder, const std::string& inputs, int jobs,
                     const std::string& layout) {
  fs::remove_all(folder / "reports");
  return runProcess({KORVA_CLASSIFY_BINARY, "--jobs", std::to_string(jobs), "--from-list", inputs,
                     "--standards-dir", "standards", "--out", "reports", "--reports", layout,
                     "--summary", "summary.tsv"},
                    folder);
}

// The numpy peer over the same list, its BLAS on `threads` threads; its picks go to
// `peer-<inputs>`.
ProcessRun runPeer(const fs::path& folder, const std::string& inputs, int threads) {
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path script = fs::path(source ? source : ".") / "bench" / "classify_batch_peer.py";
  return runProcess({"python3", script.string(), "stan.rec", "standards", inputs, "peer-" + inputs},
                    folder, {"OPENBLAS_NUM_THREADS=" + std::to_string(threads),
                             "OMP_NUM_THREADS=" + std::to_string(threads)});
}

int cores() {
  return static_cast<int>(std::thread::hardware_concurrency());
}

// A spectrum of about 2000 points over 3790 .. 4620 angstrom, its lines placed by `seed`.
std::string generatedSpectrum(int seed, double shift) {
  std::string text;
  char line[64];
  const double step = 830.0 / 2000.0;
  for (int i = 0; i <= 2000; ++i) {
    const double w = 3790.0 + i * step;
    double flux = 1.0 - 0.0003 * (w - 3790.0);
    for (int j = 0; j < 8; ++j) {
      const double centre = 3830.0 + 100.0 * j + 20.0 * std::sin(seed * 0.37 + j * 1.7) + shift;
      const double depth = 0.15 + 0.12 * std::cos(seed * 0.23 + j);
      flux *= 1.0 - depth * std::exp(-0.5 * std::pow((w - centre) / 2.5, 2));
    }
    flux += 0.004 * std::sin(i * 12.9898 + seed * 78.233);
    std::snprintf(line, sizeof line, "%8.2f %f\n", w, flux);
    text += line;
  }
  return text;
}

void generatedSurvey() {
  const TemporaryFolder temporary(fs::temp_directory_path());
  const fs::path& dir = temporary.path;
  fs::create_directories(dir / "standards");
  fs::create_directories(dir / "spectra");
  {
    std::ofstream list(dir / "stan.rec");
    for (int i = 0; i < kGeneratedStandards; ++i) {
      const std::string name = "std" + std::to_string(i) + ".rec";
      std::ofstream(dir / "standards" / name) << generatedSpectrum(i, 0.0);
      list << name << '\n';
    }
    std::ofstream inputs(dir / "inputs.txt");
    for (int i = 0; i < kInputs; ++i) {
      const fs::path path = dir / "spectra" / ("star" + std::to_string(i) + ".rec");
      std::ofstream(path) << generatedSpectrum(i * 7 % kGeneratedStandards, 0.5 * (i % 9) - 2.0);
      inputs << path.string() << '\n';
    }
  }
  std::printf("== generated: %d inputs x %d standards of 2001 points\n", kInputs,
              kGeneratedStandards);
  const fs::path out = dir / "reports";
  bool failed = false;
  auto batch = [&](int jobs) {
    const ProcessRun run = runBatch(dir, "inputs.txt", jobs, out);
    failed = failed || run.status != 0;
    return run.seconds;
  };
  // What the window does for each input: one run that reads and resamples every standard.
  auto separateRuns = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSeparateRunSample; ++i) {
      const std::string input = (dir / "spectra" / ("star" + std::to_string(i) + ".rec")).string();
      const AutoRun run = runAutoClassification(input, dir.string(), (dir / "standards").string());
      failed = failed || run.failure != RunFailure::None;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() * kInputs / kSeparateRunSample;  // scaled to the whole survey
  };
  const PairedTimes separate = measurePairs(
      separateRuns, [&] { return batch(1); }, 3);
  const PairedTimes threads =
      measurePairs([&] { return batch(1); }, [&] { return batch(cores()); }, 3);
  if (failed) std::printf("korva-classify or an Auto run failed: the figures mean nothing\n");
  std::printf("korva-classify, 1 thread:    %8.1f inputs/s (goal: at least 50)\n",
              kInputs / separate.medianSecondsB);
  std::printf("korva-classify, %2d threads:  %8.1f inputs/s (%.1f x one thread; goal %.1f)\n",
              cores(), kInputs / threads.medianSecondsB, threads.medianRatio, 0.7 * cores());
  std::printf("separate Auto runs:          %8.1f inputs/s (%d timed, scaled)\n",
              kInputs / separate.medianSecondsA, kSeparateRunSample);
  std::printf(
      "batch on 1 thread / separate runs: %.1f x faster (goal: at least 10; median of %d "
      "interleaved pairs)\n",
      separate.medianRatio, separate.pairs);
}

// The realdata folder: KORVA_REALDATA, else beside the source tree; empty when absent.
fs::path realdataFolder() {
  if (const char* env = std::getenv("KORVA_REALDATA")) return env;
  const char* source = std::getenv("KORVA_SOURCE_DIR");
  const fs::path beside = fs::path(source ? source : ".") / ".." / "shared" / "realdata";
  return fs::is_directory(beside) ? beside : fs::path();
}

// The files of index.csv in its order (library by library), relative to the folder.
std::vector<std::string> realdataFiles(const fs::path& folder) {
  std::ifstream index(folder / "index.csv");
  std::vector<std::string> files;
  std::string line;
  std::getline(index, line);  // the header
  while (std::getline(index, line)) files.push_back(line.substr(0, line.find(',')));
  return files;
}

// A MILES spectrum divided by its peak, written as the program writes spectra.
bool writeNormalised(const fs::path& from, const fs::path& to) {
  std::ifstream in(from);
  std::vector<std::pair<double, double>> points;
  double w = 0.0;
  double f = 0.0;
  double peak = 0.0;
  while (in >> w >> f) {
    points.emplace_back(w, f);
    peak = std::max(peak, f);
  }
  if (points.empty() || peak <= 0.0) return false;
  std::ofstream out(to);
  char line[64];
  for (const auto& [wavelength, flux] : points) {
    std::snprintf(line, sizeof line, "%8.2f %f\n", wavelength, flux / peak);
    out << line;
  }
  return true;
}

// The tab-separated fields of a line, padded with empty ones to at least `count`.
std::vector<std::string> tabFields(const std::string& line, std::size_t count) {
  std::vector<std::string> fields;
  std::stringstream row(line);
  std::string field;
  while (std::getline(row, field, '\t')) fields.push_back(field);
  if (fields.size() < count) fields.resize(count);
  return fields;
}

// Input file name -> "best lag second" from a korva summary (after its header line) or from the
// peer's picks.
std::map<std::string, std::string> picksOf(const fs::path& path, bool summary) {
  std::map<std::string, std::string> picks;
  std::ifstream in(path);
  std::string line;
  if (summary) std::getline(in, line);
  while (std::getline(in, line)) {
    const std::vector<std::string> f = tabFields(line, 7);
    const std::string input = fs::path(f[0]).filename().string();
    picks[input] = summary ? f[1] + " " + f[3] + " " + f[4] : f[1] + " " + f[2] + " " + f[3];
  }
  return picks;
}

// The standards of the real survey: `count` MILES spectra divided by their peak, listed in
// stan.rec in `dir`.
void writeRealStandards(const fs::path& realdata, const std::vector<std::string>& files,
                        const fs::path& dir, int count) {
  std::vector<std::string> miles;
  for (const std::string& file : files) {
    if (file.starts_with("miles/")) miles.push_back(file);
  }
  fs::create_directories(dir / "standards");
  std::ofstream list(dir / "stan.rec");
  for (int i = 0; i < count; ++i) {
    const fs::path from = realdata / miles[i * miles.size() / count];
    const std::string name = from.stem().string() + ".rec";
    if (writeNormalised(from, dir / "standards" / name)) list << name << '\n';
  }
}

void realSurvey() {
  const fs::path realdata = realdataFolder();
  const std::vector<std::string> files =
      realdata.empty() ? std::vector<std::string>() : realdataFiles(realdata);
  if (files.size() < static_cast<std::size_t>(kInputs)) {
    std::printf("== real: no realdata folder (set KORVA_REALDATA); no real figures\n");
    return;
  }
  const TemporaryFolder temporary(fs::temp_directory_path());
  const fs::path& dir = temporary.path;
  fs::create_directories(dir / "standards");
  fs::create_directories(dir / "spectra");
  // Inputs spread over the whole index, so every library is in; read where they are.
  {
    std::ofstream inputs(dir / "inputs.txt");
    for (int i = 0; i < kInputs; ++i) {
      inputs << (realdata / files[i * files.size() / kInputs]).string() << '\n';
    }
    writeRealStandards(realdata, files, dir, kRealStandards);
    // The memory runs: copies under numbered names, so that no two write the same report.
    for (const int count : kMemoryInputs) {
      std::ofstream copies(dir / ("inputs-" + std::to_string(count) + ".txt"));
      for (int i = 0; i < count; ++i) {
        const fs::path from = realdata / files[static_cast<std::size_t>(i) % files.size()];
        const fs::path to = dir / "spectra" / (std::to_string(i) + "-" + from.filename().string());
        if (!fs::exists(to)) fs::copy_file(from, to);
        copies << to.string() << '\n';
      }
    }
  }
  std::printf(
      "\n== real: %d realdata spectra (all five libraries, as found) x %d MILES standards "
      "(divided by the peak)\n",
      kInputs, kRealStandards);
  const fs::path out = dir / "reports";
  const fs::path shm = "/dev/shm";
  const bool haveTmpfs = fs::is_directory(shm) && access(shm.c_str(), W_OK) == 0;
  const TemporaryFolder tmpfs(haveTmpfs ? shm : fs::temp_directory_path());
  bool failed = false;
  // Some inputs exit 1 (a file that cannot be used is named and left out), so only a usage or
  // setup failure (2) or a crash counts.
  auto batch = [&](int jobs, const fs::path& to, bool replacing = false) {
    const ProcessRun run = runBatch(dir, "inputs.txt", jobs, to, replacing);
    failed = failed || run.status < 0 || run.status > 1;
    return run.seconds;
  };
  bool peerRan = true;
  auto peerOn = [&](int threads) {
    const ProcessRun run = runPeer(dir, "inputs.txt", threads);
    peerRan = peerRan && run.status == 0;
    return run.seconds;
  };
  auto peer = [&] { return peerOn(1); };
  const fs::path fast = tmpfs.path / "reports";
  const char* fastName = haveTmpfs ? "a tmpfs" : "the temporary folder";
  const PairedTimes versusPeer = measurePairs(
      peer, [&] { return batch(1, out); }, kPairs);
  const PairedTimes versusPeerFast = measurePairs(
      peer, [&] { return batch(1, fast); }, kPairs);
  const PairedTimes versusPeerAllCores = measurePairs(
      [&] { return peerOn(cores()); }, [&] { return batch(cores(), out); }, kPairs);
  const PairedTimes threads =
      measurePairs([&] { return batch(1, out); }, [&] { return batch(cores(), out); }, kPairs);
  const PairedTimes threadsFast =
      measurePairs([&] { return batch(1, fast); }, [&] { return batch(cores(), fast); }, kPairs);
  const PairedTimes reports =
      measurePairs([&] { return batch(1, out); }, [&] { return batch(1, fast); }, kPairs);
  const PairedTimes replacing = measurePairs(
      [&] { return batch(1, out, true); }, [&] { return batch(cores(), out, true); }, kPairs);
  if (failed) std::printf("korva-classify failed: the figures mean nothing\n");
  std::printf("into a fresh folder of reports (every report a new file):\n");
  std::printf("korva-classify, 1 thread:    %8.1f inputs/s (goal: at least 2500)\n",
              kInputs / versusPeer.medianSecondsB);
  std::printf("korva-classify, %2d threads:  %8.1f inputs/s (%.1f x one thread; goal %.1f)\n",
              cores(), kInputs / threads.medianSecondsB, threads.medianRatio, 0.7 * cores());
  std::printf("the same over the reports of the run before, each replaced:\n");
  std::printf("korva-classify, 1 thread:    %8.1f inputs/s\n", kInputs / replacing.medianSecondsA);
  std::printf("korva-classify, %2d threads:  %8.1f inputs/s (%.1f x one thread; goal %.1f)\n",
              cores(), kInputs / replacing.medianSecondsB, replacing.medianRatio, 0.7 * cores());
  std::printf("the same with the reports on %s, where a flush costs nothing:\n", fastName);
  std::printf(
      "korva-classify, 1 thread:    %8.1f inputs/s; in pairs with runs writing to disk, the "
      "writing on disk is %.0f %% of their time\n",
      kInputs / reports.medianSecondsB, 100.0 * (1.0 - 1.0 / reports.medianRatio));
  std::printf("korva-classify, %2d threads:  %8.1f inputs/s (%.1f x one thread; goal %.1f)\n",
              cores(), kInputs / threadsFast.medianSecondsB, threadsFast.medianRatio,
              0.7 * cores());
  if (peerRan) {
    std::printf("numpy sgemm peer, 1 thread:  %8.1f inputs/s\n",
                kInputs / versusPeer.medianSecondsA);
    std::printf(
        "numpy peer time / batch time on 1 thread: %.2f, reports on %s: %.2f (goal: at "
        "least 2; medians of %d interleaved pairs)\n",
        versusPeer.medianRatio, fastName, versusPeerFast.medianRatio, versusPeer.pairs);
    std::printf(
        "numpy peer with its BLAS on %d threads: %8.1f inputs/s; its time / batch time on %d "
        "threads: %.2f (goal: at least 2)\n",
        cores(), kInputs / versusPeerAllCores.medianSecondsA, cores(),
        versusPeerAllCores.medianRatio);
    runBatch(dir, "inputs.txt", 1, out);
    const auto ours = picksOf(dir / "summary-inputs.txt", true);
    const auto theirs = picksOf(dir / "peer-inputs.txt", false);
    int same = 0;
    std::string differing;
    for (const auto& [input, picks] : ours) {
      const auto found = theirs.find(input);
      if (found != theirs.end() && found->second == picks) {
        ++same;
      } else if (differing.size() < 400) {
        differing += "\n  " + input + ": korva " + picks + ", numpy " +
                     (found != theirs.end() ? found->second : "nothing");
      }
    }
    std::printf("numpy peer picks the same best, lag and second on %d of %zu inputs%s\n", same,
                ours.size(), differing.c_str());
  } else {
    std::printf("numpy peer: did not run (python3-numpy missing, or KORVA_SOURCE_DIR unset)\n");
  }
  for (const int count : kMemoryInputs) {
    const std::string list = "inputs-" + std::to_string(count) + ".txt";
    for (const int jobs : {1, cores()}) {
      const ProcessRun run = runBatch(dir, list, jobs, out);
      std::printf("%5d inputs, %2d thread(s): %8.1f inputs/s, max RSS %6.1f MB%s\n", count, jobs,
                  count / run.seconds, run.maxRssKilobytes / 1024.0,
                  run.status < 0 || run.status > 1 ? " (failed)" : "");
    }
  }
}

constexpr int kSurveyInputs = 10000;
constexpr int kSurveySmall = 1000;
constexpr int kSurveyPairs = 3;

void surveyScale() {
  const fs::path realdata = realdataFolder();
  const std::vector<std::string> files =
      realdata.empty() ? std::vector<std::string>() : realdataFiles(realdata);
  if (files.empty()) {
    std::printf("\n== survey scale: no realdata folder (set KORVA_REALDATA); no figures\n");
    return;
  }
  const TemporaryFolder temporary(fs::temp_directory_path());
  const fs::path& dir = temporary.path;
  writeRealStandards(realdata, files, dir, kRealStandards);
  fs::create_directories(dir / "spectra");
  {
    std::ofstream all(dir / "all.txt");
    std::ofstream small(dir / "small.txt");
    for (int i = 0; i < kSurveyInputs; ++i) {
      const fs::path from = realdata / files[static_cast<std::size_t>(i) % files.size()];
      const std::string to = "spectra/" + std::to_string(i) + "-" + from.filename().string();
      fs::copy_file(from, dir / to, fs::copy_options::overwrite_existing);
      all << to << '\n';
      if (i < kSurveySmall) small << to << '\n';
    }
  }
  std::printf(
      "\n== survey scale: %d realdata spectra x %d MILES standards, 1 thread against %d; the "
      "machine is shared with other builds, so each speed-up is read against the arithmetic "
      "loop's, timed in the same run\n",
      kSurveyInputs, kRealStandards, cores());
  for (const char* layout : {"folder", "spread", "none"}) {
    bool failed = false;
    const auto survey = [&](int jobs) {
      const ProcessRun run = runSurvey(dir, "all.txt", jobs, layout);
      failed = failed || run.status < 0 || run.status > 1;
      return run.seconds;
    };
    const PairedTimes threads =
        measurePairs([&] { return survey(1); }, [&] { return survey(cores()); }, kSurveyPairs);
    const PairedTimes limit = arithmeticLimit(cores(), kSurveyPairs);
    std::printf(
        "--reports %-6s: 1 thread %7.0f inputs/s, %2d threads %7.0f inputs/s: %.2f x; the "
        "arithmetic loop %.2f x; ratio %.2f (goal: at least 0.7)%s\n",
        layout, kSurveyInputs / threads.medianSecondsA, cores(),
        kSurveyInputs / threads.medianSecondsB, threads.medianRatio, limit.medianRatio,
        threads.medianRatio / limit.medianRatio, failed ? " (a run failed)" : "");
  }
  long rss[2] = {0, 0};
  for (int pass = 0; pass < kSurveyPairs; ++pass) {
    int which = 0;
    for (const char* list : {"small.txt", "all.txt"}) {
      const long got = runSurvey(dir, list, cores(), "folder").maxRssKilobytes;
      rss[which] = pass == 0 ? got : std::min(rss[which], got);
      ++which;
    }
  }
  std::printf(
      "max RSS on %d threads: %d inputs %.1f MB, %d inputs %.1f MB: %.2f x (goal: at most "
      "1.25; the least of %d runs each)\n",
      cores(), kSurveySmall, rss[0] / 1024.0, kSurveyInputs, rss[1] / 1024.0,
      rss[0] > 0 ? static_cast<double>(rss[1]) / rss[0] : 0.0, kSurveyPairs);
}

}  // namespace

int main(int argc, char** argv) {
  // "survey" runs only the survey-scale figures.
  const bool surveyOnly = argc > 1 && std::string(argv[1]) == "survey";
  if (!surveyOnly) {
    generatedSurvey();
    realSurvey();
  }
  surveyScale();
  return 0;
}
