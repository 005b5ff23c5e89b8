// Runs numbered tasks on a pool of threads.
#pragma once

#include <cstddef>
#include <functional>

// Calls task(i) for every i in [0, count), each exactly once, on `threads` threads (at most
// count; the calling thread is one of them), taking the next index as each thread gets free.
// Every `tick` of a second until all are done, calls progress() on the calling thread's behalf
// from a thread of its own, never concurrently with itself; an empty progress is not called.
// Returns, when every task has returned, the number of threads that ran them: fewer than asked
// when the system made no more.
int runOnPool(std::size_t count, int threads, const std::function<void(std::size_t)>& task,
              const std::function<void()>& progress = {}, double tick = 0.2);

// One thread per core, at least one.
int coreCount();

// The most threads a run takes, whatever it is asked: four per core. The work is arithmetic on
// files already read; more threads only add their cost.
int mostThreads();

// The threads a run takes for --jobs `jobs` (0: one per core): never more than mostThreads(),
// whatever is asked.
int runThreads(int jobs);
