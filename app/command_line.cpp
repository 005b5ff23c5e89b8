#include "app/command_line.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "app/start_catalogue.h"

namespace {

constexpr const char* kUsage = "Usage: korva [--help | --version | [--] FILE...]\n";

// The options every Qt program takes (Qt reads and removes them when it starts), with one dash
// or two; those that take a value take it as the next argument or after '='.
constexpr std::string_view kQtOptionsWithValue[] = {
    "style",         "stylesheet", "platform",        "platformpluginpath",
    "platformtheme", "plugin",     "qwindowgeometry", "qwindowicon",
    "qwindowtitle",  "session",    "display",         "geometry",
    "qmljsdebugger", "dialogs",    "fontengine"};
constexpr std::string_view kQtFlags[] = {"widgetcount", "reverse", "nograb", "dograb", "sync"};

// How many arguments from `at` are a Qt option and its value: 0 when `at` is none, 1 or 2.
int qtOptionLength(int argc, const char* const* argv, int at) {
  std::string_view name = argv[at];
  if (name.size() < 2 || name[0] != '-') return 0;
  name.remove_prefix(name.starts_with("--") ? 2 : 1);
  const std::size_t equals = name.find('=');
  const std::string_view bare = name.substr(0, equals);
  for (std::string_view option : kQtOptionsWithValue) {
    if (bare == option) return equals != std::string_view::npos ? 1 : (at + 1 < argc ? 2 : 0);
  }
  for (std::string_view flag : kQtFlags) {
    if (name == flag) return 1;
  }
  return 0;
}

void printHelp(std::FILE* out) {
  const std::filesystem::path shareFolder = installedShareFolder();
  const std::string share = shareFolder.string();
  std::error_code ignored;
  // A korva run from its build tree has no installed guide beside it; say so rather than name
  // a folder that is not there.
  const char* where = std::filesystem::is_directory(shareFolder, ignored)
                          ? ""
                          : "  (not there: this korva is not installed; the guide is docs/guide.md "
                            "in the sources)\n";
  std::fprintf(out,
               "%s"
               "KORVA %s: visual and automatic spectral classification of stars.\n"
               "\n"
               "Start it in a workspace folder. It opens its window and reads linedata.dat,\n"
               "korva.ini, stan.rec and stan.nor from the current directory, and writes\n"
               "korva.ini and the classification reports there.\n"
               "\n"
               "  FILE...    open up to four spectra (text or FITS) into File 1 to File 4,\n"
               "             as the \"o\" buttons open them; \"--\" before a name that\n"
               "             starts with \"-\"\n"
               "  --help     print this help and exit\n"
               "  --version  print the version and exit\n"
               "  Qt's own options (-style NAME, -platform NAME, -reverse...) go to Qt.\n"
               "\n"
               "The user guide and a demo workspace are installed in\n"
               "  %s\n"
               "%s",
               kUsage, kProgramVersion,
               share.empty() ? "share/korva beside the program's bin folder" : share.c_str(),
               where);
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
  // Only names of files open the window with them; the first other argument is refused.
  const bool startsWithOption = first == "--help" || first == "--version";
  bool afterSeparator = false;
  std::optional<std::string_view> unknown;
  for (int i = 1; i < argc && !unknown; ++i) {
    const std::string_view argument = argv[i];
    if (!afterSeparator && !startsWithOption) {
      if (const int length = qtOptionLength(argc, argv, i); length > 0) {
        i += length - 1;
        continue;
      }
    }
    if (!afterSeparator && argument == "--") {
      afterSeparator = true;
    } else if (argument.empty() || (!afterSeparator && argument[0] == '-') ||
               (startsWithOption && i > 1)) {
      if (!(startsWithOption && i == 1)) unknown = argument;
    }
  }
  if (!unknown && !startsWithOption) return std::nullopt;
  const std::string_view named = unknown.value_or(argv[2]);
  std::fprintf(err, "korva: unknown argument '%.*s'\n%s", static_cast<int>(named.size()),
               named.data(), kUsage);
  return 2;
}
