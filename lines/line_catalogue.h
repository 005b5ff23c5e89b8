// The line catalogue: named classes of reference lines and bands with their help text, read once
// from "linedata.dat" at start-up. Fixed storage only; nothing is allocated.
#pragma once

#include <string>

#include "platform/winapi.h"

constexpr int kMaxLineClasses = 20;
constexpr int kMaxReferenceLines = 15;
constexpr int kMaxHelpLines = 20;
constexpr int kClassNameSize = 30;  // 28 characters are kept
constexpr int kHelpLineSize = 81;   // 79 characters, line feed included
constexpr int kLineLabelSize = 6;   // 5 characters

// The label that makes an entry the end of a band starting at the entry before it.
constexpr const char* kBandEndLabel = "Band";

struct ReferenceLine {
  int wavelength;                  // whole angstrom; 0
  char lineLabel[kLineLabelSize];  // drawn above the line, or "Band"; empty
};

struct LineClass {
  char name[kClassNameSize];                     // caption in the class chooser; empty
  ReferenceLine lines[kMaxReferenceLines];       // the line list in file order
  int lineCount;                                 // entries of lines in use; 0
  char helpLines[kMaxHelpLines][kHelpLineSize];  // help text, each line with its line feed
  int helpLineCount;                             // entries of helpLines in use; 0
};

struct LineCatalogue {
  LineClass classes[kMaxLineClasses];  // in the order of their "classname:" lines
  int classCount;                      // classes read, 0 .. 20; 0
};

// The catalogue of the run. A class index from classCount to 19 is a valid, empty class.
extern LineCatalogue theLineCatalogue;

// Clears the catalogue and reads `fileName` into it. Returns true when the file was read to its
// end; false, leaving the catalogue empty, when it cannot be opened, is not a plain file (a
// folder, a pipe or a device, which is never waited on), is longer than kOwnTextFileLimit, or a
// read fails. `whyNot` (may be null) is then set to the reason, worded to follow "the file",
// and left empty for a file that is not there or cannot be opened. What does not fit the
// storage is left out: a 21st class with its sections, a 16th entry of a list, a 21st help line;
// a label is cut to 5 characters (at a whole UTF-8 character).
bool readLineCatalogue(LineCatalogue& catalogue, const char* fileName,
                       std::string* whyNot = nullptr);

// readLineCatalogue, telling the user of a failure: returns 0 when the file was read; -1 after
// showing "Error opening line data file <fileName>" (owned by `owner`) when it was not.
int loadLineCatalogue(LineCatalogue& catalogue, HWND owner, const char* fileName);
