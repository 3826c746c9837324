/*
 * Tests how a request body is described as a list of stretches, each a path, an offset and a
 * length, and then streamed as one run of bytes. bodyPiecesOf makes the list from a body file and
 * the places where other files go in, checkBodyPieces compares a list with the disk, and
 * inputStreamWithBodyPieces reads it. A piece holds a path and no bytes, and a file is read as the
 * stream gets to it, so a test can change a file between the check and the read.
 */
#include "app/http/detail/RQEBodyPieces.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "app/http/RQEConstants.h"
#include "support/Peers.h"

namespace {

using namespace pftest;
using rqe::detail::BodyFileInsert;
using rqe::detail::BodyPiece;
using rqe::detail::BodyPieces;

// Reads the stream to its end (or its failure) in reads of `chunk` bytes.
struct ReadOut {
    std::string bytes;
    std::vector<long> reads;
};
ReadOut readAll(const pf::InputStreamPtr& stream, std::size_t chunk) {
    ReadOut out;
    std::vector<std::uint8_t> buffer(chunk);
    stream->open();
    for (;;) {
        long n = stream->read(buffer.data(), buffer.size());
        // The result is recorded before the loop ends, so the last entry tells how the stream
        // ended: 0 for a normal end, a negative number for a failure.
        out.reads.push_back(n);
        if (n <= 0) break;
        out.bytes.append(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n));
    }
    stream->close();
    return out;
}

TEST(RQEBodyPieces, TheBodyFileIsCutWhereTheFilesGo) {
    struct Case {
        std::vector<BodyFileInsert> inserts;
        std::uint64_t bodyFileLength;
        BodyPieces expected;
    };
    // An insert's offset counts bytes of the body file, not of the joined result, and takes
    // nothing away from the body file. With 10 bytes and "a" at 4, the body gives bytes 0 to 3,
    // then all of "a", then 6 bytes from offset 4. Inserts at the same offset keep their list
    // order, and a stretch of no bytes is left out, as at offset 0 or at the end.
    for (const Case& c : {
             Case{{}, 10, {{"body", 0, 10}}},
             Case{{{0, "a", 5}}, 10, {{"a", 0, 5}, {"body", 0, 10}}},
             Case{{{4, "a", 5}}, 10, {{"body", 0, 4}, {"a", 0, 5}, {"body", 4, 6}}},
             Case{{{10, "a", 5}}, 10, {{"body", 0, 10}, {"a", 0, 5}}},
             Case{{{4, "a", 5}, {4, "b", 7}, {9, "a", 5}},
                  12,
                  {{"body", 0, 4}, {"a", 0, 5}, {"b", 0, 7}, {"body", 4, 5}, {"a", 0, 5}, {"body", 9, 3}}},
             Case{{{0, "a", 5}}, 0, {{"a", 0, 5}}},
         }) {
        auto pieces = rqe::detail::bodyPiecesOf("body", c.bodyFileLength, c.inserts);
        EXPECT_EQ(pieces, c.expected) << c.inserts.size() << " inserts, body file " << c.bodyFileLength;
        // The fifth case adds up to 12 + 5 + 7 + 5 = 29 bytes.
        std::uint64_t total = c.bodyFileLength;
        for (const auto& insert : c.inserts) total += insert.length;
        EXPECT_EQ(rqe::detail::totalLength(pieces), total);
    }
}

// Reads go across pieces and fill the buffer (a short read is the end), and
// every new stream gives the body from its first byte.
TEST(RQEBodyPieces, ReadsConcatenateTheStretchesAndStartAgainOnANewStream) {
    TempDir dir;
    const std::string a = patternBytes(1000), b = patternBytes(700, 7);
    writeFile(dir.file("a"), a);
    writeFile(dir.file("b"), b);
    // File "a" is used twice, from 0 and again from 300, so the stream has to honour each piece's
    // offset. The whole is 1600 bytes, with borders at 300 and 900.
    auto pieces = std::make_shared<const BodyPieces>(
        BodyPieces{{dir.file("a"), 0, 300}, {dir.file("b"), 100, 600}, {dir.file("a"), 300, 700}});
    const std::string expected = a.substr(0, 300) + b.substr(100, 600) + a.substr(300);
    ASSERT_EQ(rqe::detail::checkBodyPieces(*pieces), nullptr);
    // Reads of 7 and 256 bytes straddle both borders, 1600 takes the whole body in one read, and
    // 4096 asks for more than there is.
    for (std::size_t chunk : {1u, 7u, 256u, 1600u, 4096u}) {
        auto stream = rqe::detail::inputStreamWithBodyPieces(pieces);
        auto out = readAll(stream, chunk);
        EXPECT_EQ(out.bytes, expected) << chunk;
        ASSERT_GE(out.reads.size(), 1u);
        EXPECT_EQ(out.reads.back(), 0) << chunk;
        // The final 0 and the read before it, which may be short, are left out. With 256 there are
        // six full reads, one of 64, then 0. Adding 2 to i, not subtracting it from the unsigned
        // size, avoids wrapping when there is one entry.
        for (std::size_t i = 0; i + 2 < out.reads.size(); ++i) {
            EXPECT_EQ(out.reads[i], static_cast<long>(chunk)) << chunk << " read " << i;
        }
        EXPECT_EQ(stream->streamError(), nullptr);
    }
}

// A file cut or removed after the check fails the read as it reaches that
// file, with the request's file error: the body never ends early.
TEST(RQEBodyPieces, AFileCutOrRemovedFailsTheReadThatReachesIt) {
    struct Case {
        const char* name;
        bool remove;
        const char* description;
    };
    for (const Case& c : {Case{"cut", false, "has 100 bytes, fewer than the 500 it had"},
                          Case{"removed", true, "Failed to read the file at path"}}) {
        TempDir dir;
        writeFile(dir.file("a"), patternBytes(400));
        writeFile(dir.file("b"), patternBytes(500));
        auto pieces = std::make_shared<const BodyPieces>(BodyPieces{{dir.file("a"), 0, 400}, {dir.file("b"), 0, 500}});
        ASSERT_EQ(rqe::detail::checkBodyPieces(*pieces), nullptr) << c.name;
        auto stream = rqe::detail::inputStreamWithBodyPieces(pieces);
        stream->open();
        // The buffer is just as long as "a", so the first read stops at the border and "b" is
        // still unread when it is changed.
        std::vector<std::uint8_t> buffer(400);
        ASSERT_EQ(stream->read(buffer.data(), buffer.size()), 400) << c.name;
        if (c.remove) {
            std::filesystem::remove(dir.file("b"));
        } else {
            std::filesystem::resize_file(dir.file("b"), 100);
        }
        // The check before a send tells it, and so does the read itself.
        auto checked = rqe::detail::checkBodyPieces(*pieces);
        EXPECT_EQ(stream->read(buffer.data(), buffer.size()), -1) << c.name;
        EXPECT_EQ(stream->streamStatus(), pf::StreamStatus::Error) << c.name;
        for (const auto& e : {checked, stream->streamError()}) {
            ASSERT_NE(e, nullptr) << c.name;
            EXPECT_EQ(e->domain(), RQEHTTPRequestErrorDomain);
            EXPECT_EQ(e->code(), RQEErrorCodeFileManagement);
            EXPECT_NE(e->localizedDescription().find(c.description), std::string::npos) << e->localizedDescription();
            EXPECT_NE(e->localizedDescription().find(dir.file("b")), std::string::npos) << e->localizedDescription();
        }
    }
    // A file that grew is read for the size it had.
    TempDir dir;
    writeFile(dir.file("a"), patternBytes(400));
    auto pieces = std::make_shared<const BodyPieces>(BodyPieces{{dir.file("a"), 0, 300}});
    writeFile(dir.file("a"), patternBytes(900));
    // The piece covers 300 bytes, so neither the old length of 400 nor the new one of 900 matters.
    // The comparison needs patternBytes to give the same leading bytes for every length.
    EXPECT_EQ(readAll(rqe::detail::inputStreamWithBodyPieces(pieces), 4096).bytes, patternBytes(300));
}

}  // namespace
