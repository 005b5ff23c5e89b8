#include "app/command_line.h"

#include <string>
#include <string_view>

#include "app/start_catalogue.h"

namespace {

constexpr const char* kUsage = "Usage: korva [--help | --version]\n";

void printHelp(std::FILE* out) {
  const std::string share = installedShareFolder().string();
  std::fprintf(out,
               "%s"
               "KORVA %s: visual and automatic spectral classification of stars.\n"
               "\n"
               "Start it without arguments in a workspace folder. It opens its window and\n"
               "reads linedata.dat, korva.ini, stan.rec and stan.nor from the current\n"
               "directory, and writes korva.ini and the classification reports there.\n"
               "\n"
               "  --help     print this help and exit\n"
               "  --version  print the version and exit\n"
               "\n"
               "The user guide and a demo workspace are installed in\n"
               "  %s\n",
               kUsage, kProgramVersion,
               share.empty() ? "share/korva beside the program's bin folder" : share.c_str());
}

}  // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv, std::FILE* out,
                                     std::FILE* err) {
  if (argc <= 1) return std::nullopt;
  const std::string_view first = argv[1];
  if (argc == 2 && first == "--help") {
    printHelp(out);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::fprintf(out, "KORVA Version %s\n", kProgramVersion);
    return 0;
  }
  const std::string_view unknown = (first == "--help" || first == "--version") ? argv[2] : first;
  std::fprintf(err, "korva: unknown argument '%.*s'\n%s", static_cast<int>(unknown.size()),
               unknown.data(), kUsage);
  return 2;
}
