// The rows of a run's summary kept in a file as they come, in the order the inputs finish: a run
// killed part-way leaves them for --skip-done, memory holds only where each row lies, and the
// table is put in input order once, at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class RowJournal {
 public:
  RowJournal() = default;
  ~RowJournal();
  RowJournal(const RowJournal&) = delete;
  RowJournal& operator=(const RowJournal&) = delete;

  // Opens the journal of the summary file `summaryPath` (its links followed; "-" for standard
  // output) for a run of `inputs` inputs. For a file it is the hidden file ".NAME.korva-rows"
  // beside it, made when missing and locked for the run, so that a second run on the same summary
  // stops; for "-" an unnamed temporary that no other run sees. False with a reason in `error`
  // when another run holds the lock (named by its process), when the name holds a link or a file
  // that is not this user's alone, or when no file can be made. `given` names the summary in
  // messages.
  bool open(const std::string& given, const std::string& summaryPath, std::size_t inputs,
            std::string& error);

  // The file's name; empty for an unnamed one.
  const std::string& path() const { return path_; }

  // What an earlier run on this summary left in the journal (a run killed part-way), up to its
  // last whole line; empty when nothing. Read before start(), which clears it.
  std::string leftText() const;

  // Clears the journal and writes `header` (a line with its line end) as its first line, so that
  // what a killed run leaves reads as a summary.
  bool start(std::string_view header);

  // Adds `line` (a row with its line end) as the row of input `index`. Safe to call from several
  // threads at once; a failure to write is kept and reported by table().
  void add(std::size_t index, std::string_view line);

  // The whole summary: the header, every row added in input order, then `trailer` (comment lines
  // with their line ends). False with a reason in `error` when a row could not be written or
  // read back.
  bool table(std::string_view trailer, std::string& text, std::string& error) const;

  // Removes the journal's name: the summary now holds its rows. A journal that was never started
  // is removed when it is destroyed; a started one stays for --skip-done unless finished.
  void finish();

 private:
  struct Place {
    std::uint64_t offset = 0;  // bytes from the start of the file
    std::uint32_t length = 0;  // bytes of the row with its line end; 0: no row
  };

  int descriptor_ = -1;
  std::string path_;            // empty for an unnamed file
  bool locked_ = false;         // this run holds the named journal
  bool started_ = false;        // rows may follow the header: the journal stays for --skip-done
  std::uint64_t headerBytes_ = 0;
  std::mutex mutex_;            // guards end_, places_ and writeError_
  std::uint64_t end_ = 0;       // bytes written so far
  std::vector<Place> places_;   // by input index
  int writeError_ = 0;          // errno of the first failed write; 0: none
};
