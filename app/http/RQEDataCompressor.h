#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

struct z_stream_s;

/// Deflates request bodies into gzip, chunk by chunk, in memory or file to file.
class RQEDataCompressor : public pf::Object {
public:
    /// A compressor whose stream is set up (or, when that failed, not ready).
    static std::shared_ptr<RQEDataCompressor> compressor();
    RQEDataCompressor();
    ~RQEDataCompressor() override;

    pf::ErrorPtr setupStream();
    pf::ErrorPtr closeStream();
    bool streamReady() const { return streamReady_; }

    /// The gzip bytes this chunk produced (with `shouldFinish`, including the
    /// trailer). None with the error set on failure; none without error for
    /// an empty chunk that does not finish.
    std::optional<pf::Data> compressBytes(const std::uint8_t* bytes, std::size_t length, pf::ErrorPtr* error,
                                          bool shouldFinish);
    /// The whole of `data` as gzip; none for empty data (no error) or on failure.
    static std::optional<pf::Data> compressData(const pf::Data& data, pf::ErrorPtr* error);
    /// Writes the gzip of the source file to the destination (replacing it).
    static bool compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                     pf::ErrorPtr* error);
    /// The same with the source's bytes read from `source` (named `sourceName` in
    /// the messages); without a stream, from the file `sourceName`.
    static bool compressDataFromStream(pf::InputStreamPtr source, const std::string& sourceName,
                                       const std::string& destinationPath, pf::ErrorPtr* error);
    /// "Compression of data failed with code %ld", code 11.
    static pf::ErrorPtr deflateErrorWithCode(int code);

private:
    bool streamReady_ = false;
    std::unique_ptr<z_stream_s> zStream_;
};
