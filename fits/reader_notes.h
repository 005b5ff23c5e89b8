// The reader's note on a file: the things it says about what it read, joined into one line.
#pragma once

#include <string>

// `first` and `second` as one note, "first; second"; either alone when the other is empty.
std::string joinedNotes(const std::string& first, const std::string& second);
