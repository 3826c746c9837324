#include "app/http/RQEDataCompressor.h"

#include <zlib.h>

#include "app/http/RQEConstants.h"
#include "app/http/detail/RQEZlibFiles.h"
#include "platform/foundation/Format.h"

namespace {

// 15 window bits plus 16: gzip header and trailer.
constexpr int kGzipWindowBits = 31;
constexpr int kMemoryLevel = 8;

}  // namespace

std::shared_ptr<RQEDataCompressor> RQEDataCompressor::compressor() {
    auto c = std::make_shared<RQEDataCompressor>();
    (void)c->setupStream();
    return c;
}

RQEDataCompressor::RQEDataCompressor() : zStream_(std::make_unique<z_stream_s>()) {}

RQEDataCompressor::~RQEDataCompressor() {
    (void)closeStream();
}

pf::ErrorPtr RQEDataCompressor::setupStream() {
    if (streamReady_) return nullptr;
    *zStream_ = z_stream_s{};
    int status = deflateInit2(zStream_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return deflateErrorWithCode(status);
    streamReady_ = true;
    return nullptr;
}

pf::ErrorPtr RQEDataCompressor::closeStream() {
    if (!streamReady_) return nullptr;
    streamReady_ = false;
    int status = deflateEnd(zStream_.get());
    // A stream ended before its finish reports a data error; nothing is lost by closing it.
    if (status != Z_OK && status != Z_DATA_ERROR) return deflateErrorWithCode(status);
    return nullptr;
}

std::optional<pf::Data> RQEDataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length,
                                                         pf::ErrorPtr* error, bool shouldFinish) {
    if (length == 0 && !shouldFinish) return std::nullopt;
    if (!streamReady_) {
        if (error) *error = deflateErrorWithCode(Z_STREAM_ERROR);
        return std::nullopt;
    }
    std::size_t step = std::max<std::size_t>((length + 1) / 2, 64);
    pf::Data out(step);
    zStream_->next_in = const_cast<Bytef*>(bytes);
    zStream_->avail_in = static_cast<uInt>(length);
    std::size_t produced = 0;
    int status = Z_OK;
    do {
        if (produced == out.size()) out.resize(out.size() + step);
        zStream_->next_out = out.data() + produced;
        zStream_->avail_out = static_cast<uInt>(out.size() - produced);
        status = deflate(zStream_.get(), shouldFinish ? Z_FINISH : Z_NO_FLUSH);
        produced = out.size() - zStream_->avail_out;
        if (status == Z_STREAM_END) break;
        if (status != Z_OK && status != Z_BUF_ERROR) {
            if (error) *error = deflateErrorWithCode(status);
            return std::nullopt;
        }
    } while (zStream_->avail_out == 0);
    out.resize(produced);
    return out;
}

std::optional<pf::Data> RQEDataCompressor::compressData(const pf::Data& data, pf::ErrorPtr* error) {
    if (data.empty()) return std::nullopt;
    auto c = compressor();
    auto out = c->compressBytes(data.data(), data.size(), error, true);
    if (!out) return std::nullopt;
    if (auto e = c->closeStream()) {
        if (error) *error = e;
        return std::nullopt;
    }
    return out;
}

bool RQEDataCompressor::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                             pf::ErrorPtr* error) {
    return compressDataFromStream(nullptr, sourcePath, destinationPath, error);
}

bool RQEDataCompressor::compressDataFromStream(pf::InputStreamPtr source, const std::string& sourceName,
                                               const std::string& destinationPath, pf::ErrorPtr* error) {
    auto c = compressor();
    return rqe::detail::processStream(
        "Compression", sourceName, std::move(source), destinationPath, error,
        [&](const std::uint8_t* bytes, std::size_t n, bool last, const rqe::detail::ByteSink& write) {
            pf::ErrorPtr e;
            auto out = c->compressBytes(bytes, n, &e, last);
            if (!e && out && !out->empty()) (void)write(out->data(), out->size());
            return e;
        },
        [&] { return c->streamReady(); }, [&] { return c->closeStream(); }, true);
}

pf::ErrorPtr RQEDataCompressor::deflateErrorWithCode(int code) {
    return pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeCompression,
                                      pf::format("Compression of data failed with code %ld", static_cast<long>(code)));
}
