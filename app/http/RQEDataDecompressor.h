#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

struct z_stream_s;

/// Inflates gzip or zlib response bodies, chunk by chunk, in memory or file to file. Bytes after the end
/// of the compressed stream are ignored.
class RQEDataDecompressor : public pf::Object {
public:
    /// A decompressor whose stream is set up (or, when that failed, not ready).
    static std::shared_ptr<RQEDataDecompressor> decompressor();
    RQEDataDecompressor();
    ~RQEDataDecompressor() override;

    pf::ErrorPtr setupStream();
    pf::ErrorPtr closeStream();
    bool streamReady() const { return streamReady_; }

    /// Takes the inflated bytes a step at a time; false stops the inflating.
    using Sink = std::function<bool(const std::uint8_t* bytes, std::size_t length)>;
    /// Bytes a step of inflating yields at most: a chunk of a well-compressed
    /// body never inflates into one buffer.
    static constexpr std::size_t kInflateStep = 256 * 1024;

    /// The bytes this chunk inflated to. None with the error set on failure;
    /// none without error for an empty chunk.
    std::optional<pf::Data> uncompressBytes(const std::uint8_t* bytes, std::size_t length, pf::ErrorPtr* error);
    /// Inflates the chunk in steps of at most kInflateStep bytes, each handed
    /// to `sink` as it comes. False with the error set on failure, or without
    /// error when the sink stopped it.
    bool uncompressBytes(const std::uint8_t* bytes, std::size_t length, const Sink& sink, pf::ErrorPtr* error);
    /// The whole of `data` inflated; none for empty data (no error) or on failure.
    static std::optional<pf::Data> uncompressData(const pf::Data& data, pf::ErrorPtr* error);
    /// Writes the inflated source file to the destination (replacing it).
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       pf::ErrorPtr* error);
    /// "Decompression of data failed with code %ld", code 11.
    static pf::ErrorPtr inflateErrorWithCode(int code);

private:
    bool streamReady_ = false;
    bool streamEnded_ = false;
    std::unique_ptr<z_stream_s> zStream_;
    std::unique_ptr<std::uint8_t[]> step_;
};
