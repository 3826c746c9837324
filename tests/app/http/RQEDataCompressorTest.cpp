/*
 * Round-trips patterned data through the compressor and the decompressor, in memory and through
 * files, and fixes the texts and codes of their errors. Since a mistake shared by both sides would
 * cancel out in a round trip, the gzip command also inflates the compressor's files, and the
 * decompressor is given data that other tools made. The tests therefore need a shell with gzip.
 */
#include "app/http/RQEDataCompressor.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/http/RQEConstants.h"
#include "app/http/RQEDataDecompressor.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

pf::Data bytes(const std::string& s) {
    return pf::Data(s.begin(), s.end());
}
std::string text(const pf::Data& d) {
    return std::string(d.begin(), d.end());
}

TEST(RQEDataCompressor, MemoryRoundTripsAndGzipFormat) {
    for (std::size_t size : {std::size_t{1}, std::size_t{1000}, std::size_t{262144}, std::size_t{700001}}) {
        std::string original = patternBytes(size);
        pf::ErrorPtr error;
        auto gz = RQEDataCompressor::compressData(bytes(original), &error);
        ASSERT_TRUE(gz) << size;
        // A gzip stream has at least a 10-byte header and an 8-byte trailer, and starts with 0x1f
        // 0x8b.
        ASSERT_GE(gz->size(), 18u);
        EXPECT_EQ((*gz)[0], 0x1f);
        EXPECT_EQ((*gz)[1], 0x8b);
        auto back = RQEDataDecompressor::uncompressData(*gz, &error);
        ASSERT_TRUE(back);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 700001 bytes twice.
        EXPECT_TRUE(text(*back) == original) << size;
    }
    pf::ErrorPtr error;
    // Empty input gives no data and no error either, so a caller cannot take the missing result
    // alone as a failure. An empty file, by contrast, compresses successfully in the next test.
    EXPECT_FALSE(RQEDataCompressor::compressData({}, &error));
    EXPECT_EQ(error, nullptr);
}

TEST(RQEDataCompressor, FileRoundTripsCheckedByTheGzipTool) {
    TempDir dir;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{262144}, std::size_t{524288 + 5}}) {
        std::string original = patternBytes(size, 7);
        writeFile(dir.file("in"), original);
        pf::ErrorPtr error;
        ASSERT_TRUE(RQEDataCompressor::compressDataFromFile(dir.file("in"), dir.file("in.gz"), &error)) << size;
        // An independent inflater reads what we wrote.
        std::string command = "gzip -dc '" + dir.file("in.gz") + "' > '" + dir.file("check") + "'";
        // gzip exits with a status other than 0 on a damaged stream, so this also covers the
        // checksum and length in the trailer.
        ASSERT_EQ(std::system(command.c_str()), 0) << size;
        EXPECT_TRUE(readFile(dir.file("check")) == original) << size;
        ASSERT_TRUE(RQEDataDecompressor::uncompressDataFromFile(dir.file("in.gz"), dir.file("out"), &error)) << size;
        EXPECT_TRUE(readFile(dir.file("out")) == original) << size;
    }
}

TEST(RQEDataDecompressor, ReadsZlibAndOnlyTheFirstOfConcatenatedMembers) {
    TempDir dir;
    writeFile(dir.file("a"), "first");
    writeFile(dir.file("b"), "second");
    std::string command = "cd '" + dir.path() + "' && gzip -c a > ab.gz && gzip -c b >> ab.gz";
    ASSERT_EQ(std::system(command.c_str()), 0);
    pf::ErrorPtr error;
    // The gzip tool would print "firstsecond" for this file. Here decoding stops at the end of the
    // first member and the rest is dropped without an error.
    auto members = RQEDataDecompressor::uncompressData(bytes(readFile(dir.file("ab.gz"))), &error);
    ASSERT_TRUE(members);
    EXPECT_EQ(text(*members), "first");

    // zlib.compress(b"zlib body") from Python's zlib.
    const std::string zlibBody("\x78\x9c\xab\xca\xc9\x4c\x52\x48\xca\x4f\xa9\x04\x00\x11\x94\x03\x80", 17);
    // The same call takes a zlib header as well as a gzip one. The string above is given its
    // length of 17 because it contains a zero byte, which would otherwise cut it short.
    auto inflated = RQEDataDecompressor::uncompressData(bytes(zlibBody), &error);
    ASSERT_TRUE(inflated) << (error ? error->description() : "");
    EXPECT_EQ(text(*inflated), "zlib body");
}

TEST(RQEDataDecompressor, ChunkByChunkMatchesTheWhole) {
    // The long run of one letter shrinks so much that a few input bytes can unfold into thousands
    // of output bytes, which each call has to hand over in full.
    std::string original = patternBytes(100000) + std::string(200000, 'x');
    auto gz = RQEDataCompressor::compressData(bytes(original), nullptr);
    ASSERT_TRUE(gz);
    auto d = RQEDataDecompressor::decompressor();
    std::string out;
    // One decompressor carries its state from call to call, so the pieces must go in order. A call
    // may give no output: the first 7 bytes are all header. The last piece may be shorter than 7.
    for (std::size_t i = 0; i < gz->size(); i += 7) {
        pf::ErrorPtr error;
        auto part = d->uncompressBytes(gz->data() + i, std::min<std::size_t>(7, gz->size() - i), &error);
        ASSERT_EQ(error, nullptr);
        if (part) out += text(*part);
    }
    EXPECT_TRUE(out == original);
}

TEST(RQEDataDecompressor, CorruptInputAndBadPathsGiveCodeEleven) {
    pf::ErrorPtr error;
    auto gz = *RQEDataCompressor::compressData(bytes(patternBytes(5000)), nullptr);
    // Both changed bytes lie beyond the 10-byte header, so the stream is still recognised as gzip
    // and the failure comes from its compressed data.
    gz[12] ^= 0xff;
    gz[20] ^= 0xff;
    EXPECT_FALSE(RQEDataDecompressor::uncompressData(gz, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain(), RQEHTTPRequestErrorDomain);
    EXPECT_EQ(error->code(), RQEErrorCodeCompression);
    EXPECT_EQ(error->localizedDescription(), "Decompression of data failed with code -3");

    TempDir dir;
    writeFile(dir.file("in"), "data");
    std::string missingFolder = dir.file("no/such/folder/out.gz");
    EXPECT_FALSE(RQEDataCompressor::compressDataFromFile(dir.file("in"), missingFolder, &error));
    EXPECT_EQ(error->localizedDescription(),
              "Compression of " + dir.file("in") + " failed because we were to create a file at " + missingFolder);
    EXPECT_FALSE(RQEDataDecompressor::uncompressDataFromFile(dir.file("none"), dir.file("out"), &error));
    EXPECT_EQ(error->localizedDescription(),
              "Decompression of " + dir.file("none") + " failed the file does not exist");
    EXPECT_EQ(error->code(), RQEErrorCodeCompression);
}

}  // namespace
