// libFuzzer target for the request engine's gzip and deflate (zlib) decoding:
// each input is inflated whole, in chunks cut where its first bytes say, and
// file to file, and checked against zlib run with room to spare: the same
// bytes for a whole stream (a prefix of them for one cut short), and a
// failure exactly where zlib fails.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/http/RQEDataDecompressor.h"

namespace {

std::string gSource;
std::string gDestination;

/// zlib alone, with all the room it asks for: the body's bytes up to the end
/// of its stream (or of the input), none when the data is not a stream.
std::optional<pf::Data> reference(const pf::Data& body, bool& ended) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) std::abort();
    pf::Data out(64 * 1024);
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    std::size_t produced = 0;
    int status = Z_OK;
    for (;;) {
        if (produced == out.size()) out.resize(out.size() * 2);
        z.next_out = out.data() + produced;
        z.avail_out = static_cast<uInt>(out.size() - produced);
        status = inflate(&z, Z_NO_FLUSH);
        produced = out.size() - z.avail_out;
        if (status == Z_STREAM_END) break;
        if (status == Z_BUF_ERROR && z.avail_out > 0) break;  // all input used, no more to give
        if (status != Z_OK && status != Z_BUF_ERROR) break;
    }
    inflateEnd(&z);
    ended = status == Z_STREAM_END;
    if (status != Z_STREAM_END && status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
    out.resize(produced);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/pelloran-inflate-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    static const std::string made = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    gSource = std::string(folder) + "/body.gz";
    gDestination = std::string(folder) + "/body";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the chunk lengths; the rest is the body.
    const std::size_t first = 1 + data[0] % 64;
    const std::size_t others = 1 + data[1] % 16;
    const pf::Data body(data + 2, data + size);
    if (body.empty()) return 0;

    pf::ErrorPtr error;
    std::optional<pf::Data> whole = RQEDataDecompressor::uncompressData(body, &error);
    bool ended = false;
    const std::optional<pf::Data> expected = reference(body, ended);
    // A whole stream gives all its bytes; one cut short may keep back what zlib had not handed out yet.
    auto matches = [&](const pf::Data& got) {
        if (ended) return got == *expected;
        return got.size() <= expected->size() && std::equal(got.begin(), got.end(), expected->begin());
    };
    if (whole.has_value() != expected.has_value()) std::abort();
    if (whole && !matches(*whole)) std::abort();

    auto chunked = RQEDataDecompressor::decompressor();
    pf::Data pieces;
    bool failed = false;
    for (std::size_t at = 0; at < body.size() && !failed;) {
        const std::size_t n = std::min(body.size() - at, at == 0 ? first : others);
        // An exact-size copy of the chunk, so that reading past it is caught.
        std::vector<std::uint8_t> chunk(body.begin() + static_cast<long>(at), body.begin() + static_cast<long>(at + n));
        pf::ErrorPtr chunkError;
        std::optional<pf::Data> out = chunked->uncompressBytes(chunk.data(), chunk.size(), &chunkError);
        if (!out) {
            if (!chunkError) std::abort();  // only an empty chunk gives nothing without an error
            failed = true;
        } else {
            pieces.insert(pieces.end(), out->begin(), out->end());
        }
        at += n;
    }
    if (failed == expected.has_value()) std::abort();
    if (expected && !matches(pieces)) std::abort();

    {
        std::ofstream(gSource, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    }
    pf::ErrorPtr fileError;
    if (RQEDataDecompressor::uncompressDataFromFile(gSource, gDestination, &fileError) && expected) {
        std::ifstream in(gDestination, std::ios::binary);
        const pf::Data written{std::istreambuf_iterator<char>(in), {}};
        if (!matches(written)) std::abort();
    }
    return 0;
}
