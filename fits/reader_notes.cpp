/*
 * Builds note texts by concatenation; an empty part brings no separator, so notes can be gathered
 * starting from an empty string.
 */
#include "fits/reader_notes.h"

std::string joinedNotes(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  return first + "; " + second;
}

std::string leftOutNote(long long pixels, const std::string& why) {
  return std::to_string(pixels) + (pixels == 1 ? " pixel " : " pixels ") + why +
         (pixels == 1 ? " was" : " were") + " left out";
}
