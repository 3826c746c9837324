#include "app/http/RQEDataDecompressor.h"

#include <zlib.h>

#include "app/http/RQEConstants.h"
#include "app/http/detail/RQEZlibFiles.h"
#include "platform/foundation/Format.h"

namespace {

// 15 window bits plus 32: a gzip or a zlib header is recognised.
constexpr int kAutoHeaderWindowBits = 47;

}  // namespace

std::shared_ptr<RQEDataDecompressor> RQEDataDecompressor::decompressor() {
    auto d = std::make_shared<RQEDataDecompressor>();
    (void)d->setupStream();
    return d;
}

RQEDataDecompressor::RQEDataDecompressor() : zStream_(std::make_unique<z_stream_s>()) {}

RQEDataDecompressor::~RQEDataDecompressor() {
    (void)closeStream();
}

pf::ErrorPtr RQEDataDecompressor::setupStream() {
    if (streamReady_) return nullptr;
    *zStream_ = z_stream_s{};
    int status = inflateInit2(zStream_.get(), kAutoHeaderWindowBits);
    if (status != Z_OK) return inflateErrorWithCode(status);
    streamReady_ = true;
    streamEnded_ = false;
    return nullptr;
}

pf::ErrorPtr RQEDataDecompressor::closeStream() {
    if (!streamReady_) return nullptr;
    streamReady_ = false;
    int status = inflateEnd(zStream_.get());
    if (status != Z_OK) return inflateErrorWithCode(status);
    return nullptr;
}

std::optional<pf::Data> RQEDataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length,
                                                             pf::ErrorPtr* error) {
    if (length == 0) return std::nullopt;
    pf::Data out;
    pf::ErrorPtr e;
    bool ok = uncompressBytes(
        bytes, length,
        [&](const std::uint8_t* step, std::size_t n) {
            out.insert(out.end(), step, step + n);
            return true;
        },
        &e);
    if (!ok) {
        if (error) *error = e;
        return std::nullopt;
    }
    return out;
}

bool RQEDataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length, const Sink& sink,
                                          pf::ErrorPtr* error) {
    if (length == 0) return true;
    if (!streamReady_) {
        if (error) *error = inflateErrorWithCode(Z_STREAM_ERROR);
        return false;
    }
    if (streamEnded_) return true;
    if (!step_) step_ = std::make_unique_for_overwrite<std::uint8_t[]>(kInflateStep);
    zStream_->next_in = const_cast<Bytef*>(bytes);
    zStream_->avail_in = static_cast<uInt>(length);
    for (;;) {
        zStream_->next_out = step_.get();
        zStream_->avail_out = static_cast<uInt>(kInflateStep);
        int status = inflate(zStream_.get(), Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            if (error) *error = inflateErrorWithCode(status);
            return false;
        }
        const std::size_t produced = kInflateStep - zStream_->avail_out;
        if (produced > 0 && !sink(step_.get(), produced)) return false;
        if (status == Z_STREAM_END) {
            streamEnded_ = true;
            return true;
        }
        // All input taken and nothing more pending (the step had room left), or no progress possible.
        if (zStream_->avail_out > 0 || (status == Z_BUF_ERROR && produced == 0)) return true;
    }
}

std::optional<pf::Data> RQEDataDecompressor::uncompressData(const pf::Data& data, pf::ErrorPtr* error) {
    if (data.empty()) return std::nullopt;
    auto d = decompressor();
    auto out = d->uncompressBytes(data.data(), data.size(), error);
    if (!out) return std::nullopt;
    if (auto e = d->closeStream()) {
        if (error) *error = e;
        return std::nullopt;
    }
    return out;
}

bool RQEDataDecompressor::uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                                 pf::ErrorPtr* error) {
    auto d = decompressor();
    return rqe::detail::processFile(
        "Decompression", sourcePath, destinationPath, error,
        [&](const std::uint8_t* bytes, std::size_t n, bool, const rqe::detail::ByteSink& write) {
            pf::ErrorPtr e;
            (void)d->uncompressBytes(bytes, n, write, &e);
            return e;
        },
        [&] { return d->streamReady(); }, [&] { return d->closeStream(); }, false);
}

pf::ErrorPtr RQEDataDecompressor::inflateErrorWithCode(int code) {
    return pf::Error::withDescription(
        RQEHTTPRequestErrorDomain, RQEErrorCodeCompression,
        pf::format("Decompression of data failed with code %ld", static_cast<long>(code)));
}
