/*
 * Recognises gzip content by its first two bytes and decompresses it with zlib into a string. One
 * loop feeds input and grows the output a step at a time, stopping at the caller's limit. The same
 * signature test decides whether another member follows a finished one, and success means that the
 * last member read reached its end.
 */
#include "fits/gzip_inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

bool startsLikeGzip(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  return size >= 2 && p[0] == 0x1f && p[1] == 0x8b;
}

bool inflateGzip(const void* bytes, std::size_t size, std::size_t maxBytes, std::string& out,
                 std::string& error) {
  z_stream stream{};
  // 16 above the window bits: a gzip wrapper, not a bare zlib one.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    error = "the gzip stream cannot be decompressed";
    return false;
  }
  constexpr std::size_t kStepBytes = std::size_t{1} << 20;
  out.clear();
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::size_t inLeft = size;
  int result = Z_OK;
  for (;;) {
    if (result == Z_STREAM_END) {
      // A file of several members (`cat a.gz b.gz`) holds their contents one after another;
      // bytes after the last member that start no other are ignored, as gzip does.
      const std::size_t rest = stream.avail_in + inLeft;
      // Unconsumed input runs straight on into the bytes at `in`, so `rest` counts one contiguous
      // run.
      const auto* next = stream.avail_in > 0 ? stream.next_in : in;
      if (rest < 2 || !startsLikeGzip(next, rest) || inflateReset(&stream) != Z_OK) break;
      result = Z_OK;
    }
    if (out.size() >= maxBytes) {
      error = "the gzip stream decompresses to more than " + std::to_string(maxBytes >> 20) +
              " MB, the most that is read";
      result = Z_BUF_ERROR;
      break;
    }
    const std::size_t had = out.size();
    // The cap keeps `out` within maxBytes even while inflate is writing.
    out.resize(std::min(had + kStepBytes, maxBytes));
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    stream.avail_out = static_cast<uInt>(out.size() - had);
    if (stream.avail_in == 0 && inLeft > 0) {
      // avail_in is a uInt, so larger input goes in by portions.
      const std::size_t take = std::min<std::size_t>(inLeft, UINT_MAX);
      stream.next_in = const_cast<Bytef*>(in);
      stream.avail_in = static_cast<uInt>(take);
      in += take;
      inLeft -= take;
    }
    result = inflate(&stream, Z_NO_FLUSH);
    // Cuts the unwritten tail, so the next round appends right after the real data: 300 bytes
    // unused of the first 1048576 leave 1048276.
    out.resize(out.size() - stream.avail_out);
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR) {
      error = "the gzip stream is corrupt";
      break;
    }
    // With avail_out at 0, inflate may still hold pending output, so spent input alone does not
    // prove truncation.
    if (result == Z_BUF_ERROR ||
        (result == Z_OK && stream.avail_in == 0 && inLeft == 0 && stream.avail_out > 0)) {
      error = "the gzip stream is truncated";
      break;
    }
  }
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}
