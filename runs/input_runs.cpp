/*
 * Hands the inputs to the thread pool, reports a shortfall of threads once the pool returns, and
 * closes the progress line.
 */
#include "runs/input_runs.h"

#include <algorithm>

#include "runs/worker_pool.h"

void runInputs(std::size_t count, int jobs, const std::function<void(std::size_t)>& task,
               Messages& messages, const std::atomic<std::size_t>& done,
               const std::atomic<std::size_t>& failed) {
  const int threads = runThreads(jobs);
  const int running =
      runOnPool(count, threads, task, [&] { messages.progress(done, count, failed); });
  // Said before endProgress, since a message clears the progress line and endProgress draws it
  // again.
  if (const std::string fewer = threadShortfall(running, threads, count); !fewer.empty()) {
    messages.say(fewer);
  }
  messages.endProgress(count, failed);
}

std::string threadShortfall(int running, int threads, std::size_t tasks) {
  // Threads beyond the tasks do not count: 8 threads for 3 tasks want 3.
  const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(threads), tasks);
  if (static_cast<std::size_t>(running) >= wanted) return {};
  return "only " + std::to_string(running) + " of " + std::to_string(wanted) +
         " threads could be made; the run went on with " + std::to_string(running);
}
