// Standard error of a run: the messages of the workers and the progress line between them, each
// message after the program's name.
#pragma once

#include <cstddef>
#include <iostream>
#include <mutex>
#include <string>

// Standard error, shared by the workers and the progress line.
class Messages {
 public:
  // `program` starts every message ("korva-classify"); `doneWord` says what became of an input in
  // the progress line ("classified").
  Messages(std::string program, std::string doneWord, bool progressShown)
      : program_(std::move(program)), doneWord_(std::move(doneWord)),
        progressShown_(progressShown) {}

  void say(const std::string& text) {
    std::lock_guard lock(mutex_);
    std::cerr << (progressShown_ ? "\r\033[K" : "") << program_ << ": " << text << '\n';
  }

  // A message that the run goes on despite.
  void warn(const std::string& text) { say("warning: " + text); }

  // Rewrites the progress line in place (on a terminal only).
  void progress(std::size_t done, std::size_t total, std::size_t failed) {
    if (!progressShown_) return;
    std::lock_guard lock(mutex_);
    std::cerr << "\r\033[K" << done << '/' << total << " inputs " << doneWord_ << ", " << failed
              << " failed" << std::flush;
  }

  // The last state stays on the terminal.
  void endProgress(std::size_t total, std::size_t failed) {
    progress(total, total, failed);
    if (progressShown_) std::cerr << '\n';
  }

 private:
  std::mutex mutex_;
  std::string program_;
  std::string doneWord_;
  bool progressShown_;
};
