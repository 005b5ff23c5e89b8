/*
 * Hashes the file in pieces of 65536 bytes, so memory use does not grow with its size.
 */
#include "typing/library_checksum.h"

#include <cstdint>
#include <cstdio>
#include <fstream>

std::string libraryFileChecksum(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::uint64_t hash = 0xcbf29ce484222325ull;
  char buffer[1 << 16];
  // The last, shorter read fails yet still delivers bytes, which gcount reports.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    for (std::streamsize i = 0; i < file.gcount(); ++i) {
      hash ^= static_cast<unsigned char>(buffer[i]);
      hash *= 0x100000001b3ull;
    }
  }
  if (file.bad()) return {};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}
