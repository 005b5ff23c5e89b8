/*
 * Reads text files in bounded line pieces through a stdio stream that ends after a byte limit.
 * openOwnTextFile wraps the descriptor in a LimitedReader, stdio fills its buffer through
 * readLimited, and readLinePiece takes characters from that. The stream owns descriptor and
 * reader, so fclose releases both through closeLimited.
 */
#include "workspace/text_line.h"

#include <unistd.h>

#include <algorithm>

#include "workspace/regular_file.h"

int readLinePiece(std::FILE* file, char* buffer, int size) {
  int length = 0;
  while (length < size - 1) {
    int c = std::getc(file);
    if (c == EOF) break;
    if (c == '\r') {
      // The pair is stored as one character, so a piece boundary cannot split it; a lone carriage
      // return is kept.
      const int next = std::getc(file);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file);
      }
    }
    buffer[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer[length] = '\0';
  return length == 0 ? -1 : length;
}

namespace {

// A descriptor read up to a number of bytes, behind a stdio stream.
struct LimitedReader {
  int descriptor;
  unsigned long long left;  // bytes still to be read
};

ssize_t readLimited(void* cookie, char* buffer, size_t size) {
  auto* reader = static_cast<LimitedReader*>(cookie);
  const size_t wanted = static_cast<size_t>(std::min<unsigned long long>(size, reader->left));
  // Zero means end of file to stdio, even when the descriptor holds more.
  if (wanted == 0) return 0;
  const ssize_t got = read(reader->descriptor, buffer, wanted);
  if (got > 0) reader->left -= static_cast<unsigned long long>(got);
  return got;
}

int closeLimited(void* cookie) {
  auto* reader = static_cast<LimitedReader*>(cookie);
  const int result = close(reader->descriptor);
  delete reader;
  return result;
}

}  // namespace

OwnTextFile openOwnTextFile(const char* path) {
  const RegularFile opened = openRegularFile(path);
  if (opened.descriptor < 0) return {nullptr, opened.notRegular, false};
  auto* reader = new LimitedReader{opened.descriptor, kOwnTextFileLimit};
  const cookie_io_functions_t functions = {readLimited, nullptr, nullptr, closeLimited};
  std::FILE* file = fopencookie(reader, "r", functions);
  // Without a stream no fclose can follow, so both are released here.
  if (file == nullptr) closeLimited(reader);
  return {file, false, opened.bytes > kOwnTextFileLimit};
}
