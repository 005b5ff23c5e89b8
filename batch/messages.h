// Standard error of a run: the messages of the workers and the progress line between them.
#pragma once

#include <cstddef>
#include <iostream>
#include <mutex>
#include <string>

// Standard error, shared by the workers and the progress line.
class Messages {
 public:
  explicit Messages(bool progressShown) : progressShown_(progressShown) {}

  void say(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::cerr << (progressShown_ ? "\r\033[K" : "") << "korva-classify: " << text << '\n';
  }

  // Rewrites the progress line in place (on a terminal only).
  void progress(std::size_t done, std::size_t total, std::size_t failed) {
    if (!progressShown_) return;
    std::lock_guard lock(mutex_);
    std::cerr << "\r\033[K" << done << '/' << total << " inputs classified, " << failed << " failed"
              << std::flush;
  }

  // The last state stays on the terminal.
  void endProgress(std::size_t total, std::size_t failed) {
    progress(total, total, failed);
    if (progressShown_) std::cerr << '\n';
  }

 private:
  std::mutex mutex_;
  bool progressShown_;
};
