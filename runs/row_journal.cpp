#include "runs/row_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>


namespace {

namespace fs = std::filesystem;

// 0, or the error number.
int writeAllAt(int descriptor, std::string_view text, std::uint64_t offset) {
  while (!text.empty()) {
    const ssize_t written =
        pwrite(descriptor, text.data(), text.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return written < 0 ? errno : EIO;
    text.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return 0;
}

// 0, or the error number; a file shorter than asked gives EIO.
int readAllAt(int descriptor, char* into, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t got = pread(descriptor, into, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    into += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return 0;
}

// An unnamed file for the rows of a summary that goes to standard output.
int openUnnamed() {
  const std::string folder = fs::temp_directory_path().string();
  const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (descriptor >= 0) return descriptor;
  std::string pattern = folder + "/.korva-rows-XXXXXX";
  const int named = mkostemp(pattern.data(), O_CLOEXEC);
  if (named >= 0) unlink(pattern.c_str());
  return named;
}

// Why the lock on `descriptor` is held elsewhere, naming the holder's process when the system
// tells it.
std::string holderText(int descriptor) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  if (fcntl(descriptor, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK && probe.l_pid > 0) {
    return "another run (process " + std::to_string(probe.l_pid) + ")";
  }
  return "another run";
}

}  // namespace

RowJournal::~RowJournal() {
  // A run that stopped before its work leaves nothing to resume.
  if (locked_ && !started_) finish();
  if (descriptor_ >= 0) close(descriptor_);
}

bool RowJournal::open(const std::string& given, const std::string& summaryPath,
                      std::size_t inputs, std::string& error) {
  places_.assign(inputs, Place{});
  if (summaryPath == "-") {
    descriptor_ = openUnnamed();
    if (descriptor_ >= 0) return true;
    error = "no temporary file can be made for the summary's rows: " +
            std::string(std::strerror(errno));
    return false;
  }
  std::string name = fs::path(summaryPath).filename().string();
  name.insert(0, 1, '.');
  name += ".korva-rows";
  const fs::path folder = fs::path(summaryPath).parent_path();
  path_ = (folder / name).string();
  // Never through a link, and only a file of this user's alone: the name is known in advance,
  // and in a shared folder another user could have put something there.
  descriptor_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (descriptor_ < 0) {
    error = "the rows of the summary " + given + " cannot be kept in " + path_ + ": " +
            (errno == ELOOP ? std::string("it is a symbolic link") : std::strerror(errno));
    return false;
  }
  struct stat status;
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || status.st_nlink != 1) {
    error = "the rows of the summary " + given + " cannot be kept in " + path_ +
            ": a file that is not yours alone is there; remove it";
    return false;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(descriptor_, F_SETLK, &lock) != 0 && (errno == EACCES || errno == EAGAIN)) {
    error = "the summary " + given + " is being written by " + holderText(descriptor_) +
            "; wait for it to end or choose another --summary";
    return false;
  }
  locked_ = true;
  return true;
}

std::string RowJournal::leftText() const {
  struct stat status;
  if (fstat(descriptor_, &status) != 0 || status.st_size <= 0) return {};
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  if (readAllAt(descriptor_, text.data(), text.size(), 0) != 0) return {};
  // A row cut by the kill is not a row.
  text.resize(text.rfind('\n') + 1);
  return text;
}

bool RowJournal::start(std::string_view header) {
  std::lock_guard hold(mutex_);
  if (ftruncate(descriptor_, 0) != 0) return false;
  writeError_ = writeAllAt(descriptor_, header, 0);
  headerBytes_ = end_ = header.size();
  started_ = writeError_ == 0;
  return started_;
}

void RowJournal::add(std::size_t index, std::string_view line) {
  std::lock_guard hold(mutex_);
  if (writeError_ != 0) return;
  writeError_ = writeAllAt(descriptor_, line, end_);
  if (writeError_ != 0) return;
  places_[index] = {end_, static_cast<std::uint32_t>(line.size())};
  end_ += line.size();
}

bool RowJournal::table(std::string_view trailer, std::string& text, std::string& error) const {
  int failure = writeError_;
  // Sized once: a table grown by doubling would hold up to twice its size for a moment.
  std::size_t size = static_cast<std::size_t>(headerBytes_) + trailer.size();
  for (const Place& place : places_) size += place.length;
  text.clear();
  text.reserve(size);
  if (failure == 0) {
    text.resize(static_cast<std::size_t>(headerBytes_));
    failure = readAllAt(descriptor_, text.data(), text.size(), 0);
  }
  for (const Place& place : places_) {
    if (failure != 0) break;
    if (place.length == 0) continue;
    const std::size_t at = text.size();
    text.resize(at + place.length);
    failure = readAllAt(descriptor_, text.data() + at, place.length, place.offset);
  }
  if (failure != 0) {
    error = "its rows could not be kept: " + std::string(std::strerror(failure));
    text.clear();
    return false;
  }
  text += trailer;
  return true;
}

void RowJournal::finish() {
  if (!path_.empty()) unlink(path_.c_str());
}
