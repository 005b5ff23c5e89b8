/*
 * Runs one batch at a time, gathering its messages and outcome into one result.
 */
#include "python/batch_call.h"

#include <mutex>

#include "batch/batch_run.h"

BatchCall runBatchInProcess(const std::vector<std::string>& arguments) {
  static std::mutex oneRunAtATime;
  // Held until return, so a second caller blocks here.
  const std::lock_guard lock(oneRunAtATime);
  BatchCall call{0, {}, {}};
  BatchOutcome outcome = runBatch(
      arguments, [&call](const std::string& message) { call.messages.push_back(message); });
  call.status = outcome.status;
  call.summary = std::move(outcome.summary);
  return call;
}
