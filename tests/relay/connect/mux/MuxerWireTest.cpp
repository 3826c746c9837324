#include "relay/connect/mux/tqMuxerChecksum.h"
#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/connect/mux/tqMuxerMessage.h"
#include "relay/testkit/MuxFrameCodec.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>

using kesptest::Bytes;
using namespace Kesp;

namespace {

struct Recorder : tqMuxerAdminSender {
    Bytes frames;
    bool refuse = false;
    bool sendAdminPacket(uint32_t command, const uint8_t* body, int length) override {
        if (refuse) return false;
        uint8_t out[MUXER_PACKET_MAX_SIZE];
        const int n = tqMuxerFrameLayout(16).buildAdminFrame(out, command, body, length);
        if (n < 0) return false;
        frames.insert(frames.end(), out, out + n);
        return true;
    }
    std::vector<kesptest::MuxFrame> parsed() const {
        std::vector<kesptest::MuxFrame> f;
        size_t offset = 0;
        EXPECT_TRUE(kesptest::muxParse(frames, offset, f));
        EXPECT_EQ(offset, frames.size());
        return f;
    }
};

struct Frames : tqMuxerFrameReader::Sink {
    std::vector<std::pair<uint8_t, Bytes>> got;
    void frame(uint8_t slot, const uint8_t* payload, int length) override {
        got.emplace_back(slot, Bytes(payload, payload + length));
    }
};

/// Holds the payloads as given and reads them only when told to settle.
struct HeldFrames : tqMuxerFrameReader::Sink {
    std::vector<std::pair<uint8_t, Bytes>> got;
    std::vector<std::tuple<uint8_t, const uint8_t*, int>> held;
    void frame(uint8_t slot, const uint8_t* payload, int length) override { held.emplace_back(slot, payload, length); }
    void settle() override {
        for (const auto& [slot, payload, length] : held) got.emplace_back(slot, Bytes(payload, payload + length));
        held.clear();
    }
};

}  // namespace

TEST(MuxerWire, FrameSizesWithTheUnit16) {
    struct Case {
        const char* what;
        std::function<bool(Recorder&)> send;
        size_t size;
        size_t lengthField;
    } cases[] = {
        {"CLSQ", [](Recorder& r) { return tqMuxerMessage::sendCLSQ(r); }, 16, 7},
        {"STRQ", [](Recorder& r) { return tqMuxerMessage::sendSTRQ(r, 0x1234, 0); }, 48, 34},
    };
    for (const Case& c : cases) {
        Recorder r;
        ASSERT_TRUE(c.send(r)) << c.what;
        auto f = r.parsed();
        ASSERT_EQ(f.size(), 1u) << c.what;
        EXPECT_EQ(f[0].size, c.size) << c.what;
        EXPECT_EQ(f[0].payload.size(), c.lengthField) << c.what;
        EXPECT_EQ(f[0].checksum, kesptest::muxXor(f[0].payload)) << c.what;
        EXPECT_EQ(kesptest::muxAdmin(f[0]).command, c.what);
    }
    const tqMuxerFrameLayout layout(16);
    EXPECT_EQ(layout.maxFrameSize, 4096);
    EXPECT_EQ(tqMuxerFrameLayout(0).maxFrameSize, 4100);
    uint8_t out[MUXER_PACKET_MAX_SIZE];
    for (auto [n, size] : {std::pair{1, 16}, {0, 16}, {10, 16}, {11, 32}, {4090, 4096}}) {
        Bytes payload(static_cast<size_t>(n), 0x5A);
        const int built = layout.buildStreamFrame(out, 7, payload.data(), n);
        EXPECT_EQ(built, size) << n;
        EXPECT_EQ(Bytes(out, out + built), kesptest::muxFrame(7, payload)) << n;
    }
    // Unit 0 adds no padding.
    EXPECT_EQ(tqMuxerFrameLayout(0).buildStreamFrame(out, 1, out, 1), 7);
}

TEST(MuxerWire, StartRequestBodyAndRecords) {
    Recorder r;
    ASSERT_TRUE(tqMuxerMessage::sendSTRQ(r, 0x1234, 0));
    auto a = kesptest::muxAdmin(r.parsed()[0]);
    ASSERT_TRUE(a.ok);
    ASSERT_EQ(a.records.size(), 3u);
    EXPECT_EQ(a.records[0].tag, "VERS");
    EXPECT_EQ(a.records[1].tag, "APPN");
    EXPECT_EQ(a.records[2].tag, "APPV");
    EXPECT_EQ(kesptest::recordU32(a, "VERS"), 1u);
    EXPECT_EQ(kesptest::recordU32(a, "APPN"), 0x1234u);
    Recorder c;
    ASSERT_TRUE(tqMuxerMessage::sendConnectionRequest(c, 80, 1234, 9));
    auto q = kesptest::muxAdmin(c.parsed()[0]);
    ASSERT_EQ(q.records.size(), 3u);
    EXPECT_EQ(q.records[0].tag, "PORT");
    EXPECT_EQ(q.records[0].value, (Bytes{0, 80}));
    EXPECT_EQ(q.records[2].tag, "ID  ");
    EXPECT_EQ(kesptest::recordU32(q, "ID  "), 9u);
}

TEST(MuxerWire, ChecksumIsTheByteXor) {
    const uint8_t abc[] = {0x61, 0x62, 0x63};
    EXPECT_EQ(tqMuxerChecksum::xorify(abc, 3), 0x60);
    EXPECT_EQ(tqMuxerChecksum::xorify(nullptr, 0), 0);
    std::mt19937 rng(7);
    for (size_t n : {1u, 7u, 8u, 9u, 63u, 4090u}) {
        Bytes b(n + 3);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        for (size_t shift = 0; shift < 3; ++shift) {
            Bytes part(b.begin() + shift, b.begin() + shift + n);
            EXPECT_EQ(tqMuxerChecksum::xorify(b.data() + shift, n), kesptest::muxXor(part)) << n << "+" << shift;
        }
    }
}

TEST(MuxerWire, ReaderSplitsFramesFedInAnyPieces) {
    Bytes link = kesptest::muxFrame(3, kesptest::bytesOf("hello"));
    const Bytes big(4090, 0xC3);
    const Bytes second = kesptest::muxFrame(200, big);
    link.insert(link.end(), second.begin(), second.end());
    for (size_t piece : {1u, 5u, 16u, 4096u}) {
        tqMuxerFrameReader reader(16);
        Frames sink;
        for (size_t i = 0; i < link.size(); i += piece)
            ASSERT_TRUE(reader.feed(link.data() + i, std::min(piece, link.size() - i), sink));
        ASSERT_EQ(sink.got.size(), 2u) << piece;
        EXPECT_EQ(sink.got[0].first, 3);
        EXPECT_EQ(kesptest::textOf(sink.got[0].second), "hello");
        EXPECT_EQ(sink.got[1].first, 200);
        EXPECT_EQ(sink.got[1].second, big);
    }
}

TEST(MuxerWire, PayloadsStayValidUntilTheSinkSettles) {
    // Whole frames are handed on from the caller's bytes, split ones from the
    // reader's buffer; either must hold until settle().
    std::vector<std::pair<uint8_t, Bytes>> sent;
    Bytes link;
    std::mt19937 rng(11);
    for (int i = 0; i < 12; ++i) {
        Bytes payload(i % 3 == 0 ? 4090 : 1 + rng() % 300);
        for (auto& b : payload) b = static_cast<uint8_t>(rng());
        const auto slot = static_cast<uint8_t>(1 + i % 2);
        sent.emplace_back(slot, payload);
        const Bytes f = kesptest::muxFrame(slot, payload);
        link.insert(link.end(), f.begin(), f.end());
    }
    for (size_t piece : {1u, 7u, 16u, 4096u, 9000u, 65536u}) {
        tqMuxerFrameReader reader(16);
        HeldFrames sink;
        for (size_t i = 0; i < link.size(); i += piece) {
            // The caller's bytes go away after each feed, as a reused read buffer would.
            Bytes chunk(link.begin() + i, link.begin() + std::min(i + piece, link.size()));
            ASSERT_TRUE(reader.feed(chunk.data(), chunk.size(), sink));
            EXPECT_TRUE(sink.held.empty()) << piece;
            std::fill(chunk.begin(), chunk.end(), 0xEE);
        }
        EXPECT_EQ(sink.got, sent) << piece;
    }
}

TEST(MuxerWire, FrameFaultsAreFinal) {
    Bytes good = kesptest::muxFrame(1, kesptest::bytesOf("abc"));
    Bytes badMarker = good;
    badMarker[0] = 'H';
    Bytes badSum = good;
    badSum[5] ^= 0x01;
    Bytes oversize{'G', 1, 0xF0, 0x0F, 0x0F, 0};  // 4080 + 15 = 4095
    Bytes empty{'G', 1, 0, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes bytes;
        tqMuxerFrameReader::Fault fault;
    } cases[] = {{"marker", badMarker, tqMuxerFrameReader::Fault::SyncLost},
                 {"checksum", badSum, tqMuxerFrameReader::Fault::BadChecksum},
                 {"oversize", oversize, tqMuxerFrameReader::Fault::TooBig},
                 {"empty", empty, tqMuxerFrameReader::Fault::Empty}};
    for (const Case& c : cases) {
        tqMuxerFrameReader reader(16);
        Frames sink;
        Bytes link = c.bytes;
        link.insert(link.end(), good.begin(), good.end());
        EXPECT_FALSE(reader.feed(link.data(), link.size(), sink)) << c.what;
        EXPECT_EQ(reader.fault(), c.fault) << c.what;
        EXPECT_TRUE(sink.got.empty()) << c.what;
        EXPECT_FALSE(reader.feed(good.data(), good.size(), sink)) << c.what;
        EXPECT_TRUE(sink.got.empty()) << c.what;
    }
    // 4094 is still a frame.
    tqMuxerFrameReader reader(0);
    Frames sink;
    Bytes edge = kesptest::muxFrame(1, Bytes(4094, 1), 0);
    EXPECT_TRUE(reader.feed(edge.data(), edge.size(), sink));
    EXPECT_EQ(sink.got.size(), 1u);
}

TEST(MuxerWire, AdminMessageChecks) {
    uint32_t command = 0;
    const uint8_t* body = nullptr;
    int bodyLength = -1;
    const Bytes seven{'F', 0, 0, 'C', 'L', 'S', 'Q'};
    EXPECT_EQ(checkAdminMessage(seven.data(), 7, command, body, bodyLength), tqMuxerAdminCheck::Ok);
    EXPECT_EQ(command, tqMuxerMessage::kCLSQ);
    EXPECT_EQ(bodyLength, 0);
    EXPECT_STREQ(TQ_FCC2String(command).c_str(), "CLSQ");
    EXPECT_EQ(checkAdminMessage(seven.data(), 6, command, body, bodyLength), tqMuxerAdminCheck::TooShort);
    const Bytes header{'E', 0, 0, 'C', 'L', 'S', 'Q'};
    EXPECT_EQ(checkAdminMessage(header.data(), 7, command, body, bodyLength), tqMuxerAdminCheck::BadHeader);
    const Bytes mismatch{'F', 1, 0, 'C', 'L', 'S', 'Q'};
    EXPECT_EQ(checkAdminMessage(mismatch.data(), 7, command, body, bodyLength), tqMuxerAdminCheck::SizeMismatch);
}

TEST(MuxerWire, ReadersTakeKitBodiesAndRefuseIncompleteOnes) {
    using namespace kesptest;
    const Bytes strq = cat({tlvU32("VERS", 1), tlvU32("APPN", 0x1234), tlvU32("APPV", 0)});
    uint32_t app = 0, version = 9;
    EXPECT_TRUE(tqMuxerMessage::analyzeSTRQ(int(strq.size()), strq.data(), app, version));
    EXPECT_EQ(app, 0x1234u);
    EXPECT_EQ(version, 0u);
    const Bytes vers2 = cat({tlvU32("VERS", 2), tlvU32("APPN", 0x1234), tlvU32("APPV", 0)});
    EXPECT_FALSE(tqMuxerMessage::analyzeSTRQ(int(vers2.size()), vers2.data(), app, version));
    const Bytes cntq = cat({tlvU16("PORT", 80), tlvU32("APPN", 1234), tlvU32("ID  ", 41)});
    uint16_t port = 0;
    uint32_t id = 0;
    EXPECT_TRUE(tqMuxerMessage::analyzeCNTQ(int(cntq.size()), cntq.data(), port, id, app));
    EXPECT_EQ(port, 80);
    EXPECT_EQ(id, 41u);
    EXPECT_EQ(app, 1234u);
    const Bytes noId = cat({tlvU16("PORT", 80), tlvU32("APPN", 1234)});
    EXPECT_FALSE(tqMuxerMessage::analyzeCNTQ(int(noId.size()), noId.data(), port, id, app));
    const Bytes cntr = cat({tlvU32("STTS", 4), tlvU16("SLOT", 0), tlvU32("ID  ", 5)});
    uint16_t slot = 9;
    uint32_t status = 0;
    EXPECT_TRUE(tqMuxerMessage::analyzeCNTR(int(cntr.size()), cntr.data(), slot, status, id));
    EXPECT_EQ(status, 4u);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(id, 5u);
    const Bytes ping = tlvU32("COUN", 77);
    uint32_t counter = 0;
    EXPECT_TRUE(tqMuxerMessage::analyzePingOrPong(int(ping.size()), ping.data(), counter));
    EXPECT_EQ(counter, 77u);
    EXPECT_FALSE(tqMuxerMessage::analyzePingOrPong(0, nullptr, counter));
    uint8_t dcnq[16];
    const int n = tqMuxerMessage::buildDCNQ(dcnq, 16, 255);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(tqMuxerMessage::analyzeDCNQ(n, dcnq, slot));
    EXPECT_EQ(slot, 255);
    Recorder r;
    ASSERT_TRUE(tqMuxerMessage::sendDCNR(r, false, 12));
    auto a = muxAdmin(r.parsed()[0]);
    EXPECT_EQ(a.command, "DCNR");
    EXPECT_EQ(recordU32(a, "STTS"), 1u);
    EXPECT_EQ(recordU32(a, "SLOT"), 12u);
    r.refuse = true;
    EXPECT_FALSE(tqMuxerMessage::sendPingOrPong(r, true, 1));
}
