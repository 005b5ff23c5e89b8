/*
 * Turns warning bits into text through a word table.
 */
#include "typing/typing_flags.h"

namespace {

// Indexed by bit number, so the order must match TypingFlag.
constexpr const char* kFlagWords[kTypingFlagCount] = {
    "low_snr", "partial_range", "resolution_edge", "rv_edge",
    "neighbours_disagree", "sparse_class", "emission"};

}  // namespace

std::string typingFlagsText(unsigned flags) {
  std::string text;
  for (int bit = 0; bit < kTypingFlagCount; ++bit) {
    // Flags 5 (bits 0 and 2) gives "low_snr,resolution_edge"; bits from 7 up are ignored.
    if ((flags & (1u << bit)) == 0) continue;
    if (!text.empty()) text += ',';
    text += kFlagWords[bit];
  }
  return text.empty() ? "-" : text;
}
