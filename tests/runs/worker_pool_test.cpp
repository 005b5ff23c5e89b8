/*
 * Runs counting tasks on the worker pool and checks that each index has run exactly once when the
 * call returns, with no tasks, fewer tasks than threads or many more.
 */
#include "runs/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

TEST(WorkerPool, RunsEveryTaskOnceOnAnyNumberOfThreads) {
  for (const int threads : {1, 3, 8, 64}) {
    for (const std::size_t count : {0u, 1u, 5u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      std::atomic<int> progressCalls{0};
      runOnPool(
          count, threads, [&](std::size_t i) { ++runs[i]; }, [&] { ++progressCalls; }, 0.001);
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << i;
    }
  }
  EXPECT_GE(coreCount(), 1);
}

}  // namespace
