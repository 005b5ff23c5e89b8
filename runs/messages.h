// Standard error of a run: the messages of the workers and the progress line between them, each
// message after the program's name; or, for a run inside another program, a function that takes
// each message instead.
#pragma once

#include <cstddef>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>

// Takes each message of a run, without the program's name; called one message at a time.
using MessageSink = std::function<void(const std::string& message)>;

// Standard error, shared by the workers and the progress line.
class Messages {
 public:
  // `program` starts every message ("korva-classify"); `doneWord` says what became of an input in
  // the progress line ("classified").
  Messages(std::string program, std::string doneWord, bool progressShown)
      : program_(std::move(program)), doneWord_(std::move(doneWord)),
        progressShown_(progressShown) {}

  // Every message handed to `sink` instead of standard error, and no progress line.
  explicit Messages(MessageSink sink) : progressShown_(false), sink_(std::move(sink)) {}

  void say(const std::string& text) { write(text, progressShown_); }

  // A message that the run goes on despite.
  void warn(const std::string& text) { say("warning: " + text); }

  // A message of the run's setup, said before any progress line is drawn.
  void sayAtStart(const std::string& text) { write(text, false); }
  void warnAtStart(const std::string& text) { sayAtStart("warning: " + text); }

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
  // One message, after clearing the progress line when `clearLine`.
  void write(const std::string& text, bool clearLine) {
    std::lock_guard lock(mutex_);
    if (sink_) {
      sink_(text);
      return;
    }
    std::cerr << (clearLine ? "\r\033[K" : "") << program_ << ": " << text << '\n';
  }

  std::mutex mutex_;
  std::string program_;
  std::string doneWord_;
  bool progressShown_;
  MessageSink sink_;  // empty: standard error
};
