/*
 * Words a failed spectrum read by testing its recorded causes in turn; the first one set wins.
 */
#include "workspace/spectrum_read_failure.h"

#include <cctype>
#include <system_error>

std::string spectrumReadFailureText(const SpectrumReadFailure& failure) {
  const std::string cannot = "cannot be read";
  if (failure.notPlainFile) return cannot + ": it is not a regular file";
  if (!failure.refusal.empty()) return cannot + ": " + failure.refusal;
  if (failure.errorNumber != 0) {
    std::string reason = std::generic_category().message(failure.errorNumber);
    // Only the first letter is lowered, because the system's message continues the sentence after
    // the colon.
    if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
    return cannot + ": " + reason;
  }
  if (failure.noDataLine) return "holds no spectrum: no line begins with two numbers";
  return cannot;
}
