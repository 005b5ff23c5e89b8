/*
 * Shares numbered tasks among threads through one atomic counter. The calling thread works beside
 * its helpers while a reporter thread calls progress. The functions at the end turn a job setting
 * into a thread count.
 */
#include "runs/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

int runOnPool(std::size_t count, int threads, const std::function<void(std::size_t)>& task,
              const std::function<void()>& progress, double tick) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // Fetching and raising the counter is one atomic step, so no two threads get the same index.
    for (std::size_t i = next++; i < count; i = next++) task(i);
  };
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread reporter;
  if (progress) {
    try {
      reporter = std::thread([&] {
        std::unique_lock lock(mutex);
        const auto period = std::chrono::duration<double>(tick);
        while (!finished.wait_for(lock, period, [&] { return done; })) progress();
      });
    } catch (const std::system_error&) {
      // No thread for it: the run goes on without progress.
    }
  }
  // 8 threads for 3 tasks give 3, two started plus the caller; with count 0 none is started.
  const std::size_t helpers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count);
  std::vector<std::jthread> pool;
  pool.reserve(helpers);
  try {
    for (std::size_t i = 1; i < helpers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // The system refused more threads (a limit of processes per user): the work is shared
    // among those it made.
  }
  const int running = static_cast<int>(pool.size()) + 1;
  work();
  // Destroying the jthreads joins them, so the tasks have returned before the reporter is told to
  // stop.
  pool.clear();
  if (reporter.joinable()) {
    {
      std::lock_guard lock(mutex);
      done = true;
    }
    finished.notify_one();
    reporter.join();
  }
  return running;
}

int coreCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

int mostThreads() {
  return 4 * coreCount();
}

int runThreads(int jobs) {
  // On 8 cores, jobs 0 gives 8 and jobs 100 gives 32.
  return std::min(jobs > 0 ? jobs : coreCount(), mostThreads());
}
