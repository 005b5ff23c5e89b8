// Running the built korva-type from a shell in a test's folder, and reading what it wrote.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/typing/typing_fixture.h"

// The whole file at `path` ("" when it cannot be read).
inline std::string readText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines of `text`, without their ends.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Writes star `seed`'s synthetic spectrum, scaled, as two-column text, making its folder.
inline void writeStar(const std::filesystem::path& path, int seed, double scale = 1.0) {
  TestSpectrum s = syntheticStar(metalLines(seed), -1.0, 40.0, 4.0, 1.0);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path);
  for (std::size_t i = 0; i < s.flux.size(); ++i)
    out << s.wavelength[i] << ' ' << scale * s.flux[i] << '\n';
}

// Runs korva-type with the shipped library and `arguments` in `folder`, after the shell commands
// `before` (ending in "&& ", or a command such as "timeout 60 " to run it under); returns its exit
// status, its standard error in `err`. Under the leak checker the system's font library, which the
// SVG and PDF writers use, is not the program's to answer for.
inline int run(const std::filesystem::path& folder, const std::string& arguments, std::string& err,
               const std::string& before = "") {
  const std::filesystem::path errFile = folder / ".stderr";
  const std::string suppressions =
      std::string(KORVA_SOURCE_DIR) + "/tests/support/lsan_system_libraries.supp";
  const std::string command = "cd '" + folder.string() + "' && export LSAN_OPTIONS=suppressions='" +
                              suppressions + "' && " + before +
                              "'" KORVA_TYPE_BINARY "' --reference '" + shippedLibraryPath() +
                              "' " + arguments + " 2>'" + errFile.string() + "'";
  const int status = std::system(command.c_str());
  err = readText(errFile);
  std::filesystem::remove(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
