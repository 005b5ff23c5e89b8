// The reader's note on a file: the things it says about what it read, joined into one line.
#pragma once

#include <string>

// `first` and `second` as one note, "first; second"; either alone when the other is empty.
std::string joinedNotes(const std::string& first, const std::string& second);

// What the reader says of the `pixels` (1 or more) it left out, `why` saying for what: "1 pixel
// of noise 0 was left out", "3 pixels masked as unusable were left out".
std::string leftOutNote(long long pixels, const std::string& why);
