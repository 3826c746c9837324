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
    if (!streamReady_) {
        if (error) *error = inflateErrorWithCode(Z_STREAM_ERROR);
        return std::nullopt;
    }
    if (streamEnded_) return pf::Data{};
    // Grows by at least 16 KiB, so that a small chunk of a well-compressed
    // body does not inflate a few bytes per call.
    std::size_t step = std::max<std::size_t>((length + 1) / 2, 16384);
    pf::Data out(length + (length + 1) / 2);
    zStream_->next_in = const_cast<Bytef*>(bytes);
    zStream_->avail_in = static_cast<uInt>(length);
    std::size_t produced = 0;
    while (zStream_->avail_in > 0) {
        if (produced == out.size()) out.resize(out.size() + step);
        zStream_->next_out = out.data() + produced;
        zStream_->avail_out = static_cast<uInt>(out.size() - produced);
        int status = inflate(zStream_.get(), Z_NO_FLUSH);
        produced = out.size() - zStream_->avail_out;
        if (status == Z_STREAM_END) {
            streamEnded_ = true;
            break;
        }
        if (status == Z_BUF_ERROR && zStream_->avail_out > 0) break;
        if (status != Z_OK && status != Z_BUF_ERROR) {
            if (error) *error = inflateErrorWithCode(status);
            return std::nullopt;
        }
    }
    out.resize(produced);
    return out;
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
        [&](const std::uint8_t* bytes, std::size_t n, bool, pf::ErrorPtr* e) {
            return d->uncompressBytes(bytes, n, e);
        },
        [&] { return d->streamReady(); }, [&] { return d->closeStream(); }, false);
}

pf::ErrorPtr RQEDataDecompressor::inflateErrorWithCode(int code) {
    return pf::Error::withDescription(
        RQEHTTPRequestErrorDomain, RQEErrorCodeCompression,
        pf::format("Decompression of data failed with code %ld", static_cast<long>(code)));
}
