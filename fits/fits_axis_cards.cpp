/*
 * Rewrites a FITS header in memory so that its axis length cards directly follow NAXIS. It
 * collects pointers to the cards before END, looks up each NAXISn and notes those out of place;
 * only if there are some is the header rebuilt in a separate buffer and copied back. Each early
 * return comes before that copy and so leaves the content untouched.
 */
#include "fits/fits_axis_cards.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kCardChars = 80;
constexpr long kMostAxes = 999;  // the FITS standard's bound on NAXIS

// The keyword of a card, as its first 8 characters with the value indicator after them.
std::string keywordCard(const std::string& name) {
  // Padding to 8 characters makes the match exact: "NAXIS   =" does not match a card that starts
  // "NAXIS1  =".
  std::string keyword = name;
  keyword.resize(8, ' ');
  return keyword + "=";
}

}  // namespace

std::string putAxisCardsInPlace(char* content, std::size_t size, std::size_t from) {
  std::vector<const char*> cards;
  for (std::size_t at = from; at + kCardChars <= size; at += kCardChars) {
    const char* card = content + at;
    if (std::memcmp(card, "END", 3) == 0 &&
        std::all_of(card + 3, card + kCardChars, [](char c) { return c == ' '; })) {
      break;
    }
    cards.push_back(card);
  }
  const std::string naxis = keywordCard("NAXIS");
  const auto isCard = [](const char* card, const std::string& keyword) {
    return std::memcmp(card, keyword.data(), keyword.size()) == 0;
  };
  const auto axisCard = std::find_if(cards.begin(), cards.end(),
                                     [&](const char* card) { return isCard(card, naxis); });
  if (axisCard == cards.end()) return {};
  const std::size_t axisIndex = static_cast<std::size_t>(axisCard - cards.begin());
  // The copy ends with this card, so strtol cannot run on into the next one.
  const std::string value(*axisCard + 9, *axisCard + kCardChars);
  char* end = nullptr;
  const long axes = std::strtol(value.c_str(), &end, 10);
  if (end == value.c_str() || axes < 1 || axes > kMostAxes) return {};

  std::vector<std::size_t> found;  // card index of NAXISn, by n - 1
  std::string told;
  int misplaced = 0;
  for (long n = 1; n <= axes; ++n) {
    const std::string keyword = keywordCard("NAXIS" + std::to_string(n));
    // The search starts behind NAXIS, so an NAXISn before it counts as missing; of duplicates the
    // first is taken.
    const auto at =
        std::find_if(cards.begin() + static_cast<std::ptrdiff_t>(axisIndex) + 1, cards.end(),
                     [&](const char* card) { return isCard(card, keyword); });
    if (at == cards.end()) return {};
    found.push_back(static_cast<std::size_t>(at - cards.begin()));
    // With NAXIS at index 2, NAXIS1 belongs at 3 and NAXIS2 at 4; an NAXIS1 found at index 76 is
    // reported as card 77.
    if (found.back() != axisIndex + static_cast<std::size_t>(n)) {
      ++misplaced;
      told += (told.empty() ? "" : ", ") + keyword.substr(0, keyword.find(' ')) +
              " stood at card " + std::to_string(found.back() + 1);
    }
  }
  if (told.empty()) return {};

  std::vector<char> reordered;
  reordered.reserve(cards.size() * kCardChars);
  const auto append = [&](std::size_t index) {
    reordered.insert(reordered.end(), cards[index], cards[index] + kCardChars);
  };
  for (std::size_t i = 0; i <= axisIndex; ++i) append(i);
  for (std::size_t index : found) append(index);
  for (std::size_t i = axisIndex + 1; i < cards.size(); ++i) {
    if (std::find(found.begin(), found.end(), i) == found.end()) append(i);
  }
  // The pointers in cards lead into content, so the new order must be complete before anything is
  // overwritten.
  std::memcpy(content + from, reordered.data(), reordered.size());
  return told + ", not right after NAXIS (card " + std::to_string(axisIndex + 1) + "), and " +
         (misplaced == 1 ? "was" : "were") + " read from there";
}
