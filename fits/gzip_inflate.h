// Decompressing a gzip stream held in memory.
#pragma once

#include <cstddef>
#include <string>

// The first two bytes of every gzip stream.
bool startsLikeGzip(const void* bytes, std::size_t size);

// Decompresses the gzip stream in [bytes, bytes + size) into `out` (replaced), giving at most
// `maxBytes`. Returns false with a short reason in `error` ("the gzip stream is corrupt", "...
// truncated", or too large); `out` is then unspecified.
bool inflateGzip(const void* bytes, std::size_t size, std::size_t maxBytes, std::string& out,
                 std::string& error);
