// The inputs of a run worked through on its threads, with the progress line between the
// messages, as korva-classify and korva-type both run them.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "runs/messages.h"

// Calls task(i) for every i in [0, count) on runThreads(jobs) threads, the progress line of
// `messages` counting `done` and `failed` as the tasks move them; then leaves the last state on
// the terminal and says when the system made fewer threads than asked.
void runInputs(std::size_t count, int jobs, const std::function<void(std::size_t)>& task,
               Messages& messages, const std::atomic<std::size_t>& done,
               const std::atomic<std::size_t>& failed);

// What a run says when the system made fewer threads than it asked for: `running` of `threads`
// for `tasks` inputs ("only 3 of 8 threads could be made; the run went on with 3"); empty when
// it made all that the inputs could use.
std::string threadShortfall(int running, int threads, std::size_t tasks);
