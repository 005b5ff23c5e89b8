// The published types of the standards in a folder, from its table "types.tsv": tab-separated,
// a header line "file<TAB>type" (lines beginning with '#' may stand above it), then one row per
// standard, its file name as the standards list
// names it and its type as the literature writes it ("G8 III").
#pragma once

#include <map>
#include <string>
#include <string_view>

constexpr char kStandardTypesFileName[] = "types.tsv";

struct StandardTypes {
  bool present = false;                       // the folder holds a table
  std::string path;                           // where the table is looked for
  std::map<std::string, std::string> typeOf;  // by file name as listed
};

// Reads the rows of a table's text into `typeOf`. Returns false with a reason naming the line
// when the text is not such a table (no header, a row not of two non-empty columns, a name twice).
bool parseStandardTypes(std::string_view text, std::map<std::string, std::string>& typeOf,
                        std::string& error);

// Reads the table of `standardsDirectory` into `types`. A folder without one gives present
// false and true; a table that cannot be read or parsed gives false with a reason in `error`.
bool readStandardTypes(std::string_view standardsDirectory, StandardTypes& types,
                       std::string& error);

// The type of the standard `name`, or empty when the table has none for it.
std::string typeOfStandard(const StandardTypes& types, std::string_view name);
