#pragma once

// The file-to-file loop that the compressor and the decompressor share.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Value.h"

namespace rqe::detail {

/// Bytes per read of a file being compressed or inflated.
inline constexpr std::size_t kZlibFileChunk = 262144;

/// Writes output bytes to the destination; false when the write failed.
using ByteSink = std::function<bool(const std::uint8_t*, std::size_t)>;
/// Processes one chunk (the flag: the last one), handing its output to the
/// sink as it comes, so that no chunk's output is held whole; an error stops.
using ChunkProcessor = std::function<pf::ErrorPtr(const std::uint8_t*, std::size_t, bool, const ByteSink&)>;

/// Runs the source file through `process` into the destination file.
/// `kind` is "Compression" or "Decompression" for the messages;
/// `finishes` tells whether the last chunk must carry the finish flag.
bool processFile(const char* kind, const std::string& sourcePath, const std::string& destinationPath,
                 pf::ErrorPtr* error, const ChunkProcessor& process, const std::function<bool()>& ready,
                 const std::function<pf::ErrorPtr()>& close, bool finishes);

/// The same with the source's bytes read from `input` (named `sourceName` in
/// the messages; without a stream, the file of that name). A read shorter
/// than a chunk is taken as the source's end.
bool processStream(const char* kind, const std::string& sourceName, pf::InputStreamPtr input,
                   const std::string& destinationPath, pf::ErrorPtr* error, const ChunkProcessor& process,
                   const std::function<bool()>& ready, const std::function<pf::ErrorPtr()>& close, bool finishes);

}  // namespace rqe::detail
