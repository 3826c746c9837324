#include "MuxTestSupport.h"

#include "relay/core/ids/tqWhitelist.h"
#include "relay/support/KespTestSupport.h"

#include <atomic>

using namespace muxtest;
using kesptest::MuxAdmin;
using kesptest::recordU32;

namespace {

/// Lets every peer in and serves every port from one local port.
struct OpenWhitelist : Kesp::tqWhitelist {
    explicit OpenWhitelist(int port) : port_(port) {}
    int isInList(const Kesp::GenericID&, bool& inList) override {
        inList = true;
        return kOk;
    }
    int getMappingPort(const Kesp::GenericID&, int, int& localPort) override {
        localPort = port_;
        return kOk;
    }
    int port_;
};

class MuxerAcceptorTest : public MuxFixture {};

}  // namespace

TEST_F(MuxerAcceptorTest, SlotsGoFromOneTo255DuplicatesAreRefusedAndAFullLinkSaysFour) {
    std::atomic<int> backendConnections{0};
    std::atomic<int> backendClosed{0};
    kesptest::FakePeer backend([&](Conn& conn, int) {
        ++backendConnections;
        conn.drainUntilClosed();
        ++backendClosed;
    });
    std::atomic<bool> done{false};
    std::vector<uint32_t> slots, statuses;
    uint32_t duplicate = 99, full = 99, dcnr = 99, wrapped = 99;
    kesptest::FakePeer peer([&](Conn& conn, int) {
        conn.write(strq());
        if (readAdmin(conn).command != "STRR") return;
        auto ask = [&](uint32_t id) {
            conn.write(cntq(80, id));
            MuxAdmin a = readAdmin(conn);
            return std::pair{recordU32(a, "STTS"), recordU32(a, "SLOT")};
        };
        auto first = ask(1);
        statuses.push_back(first.first);
        slots.push_back(first.second);
        duplicate = ask(1).first;
        for (uint32_t id = 2; id <= 255; ++id) {
            auto r = ask(id);
            statuses.push_back(r.first);
            slots.push_back(r.second);
        }
        full = ask(1000).first;
        conn.write(kesptest::muxAdminFrame("DCNQ", kesptest::tlvU16("SLOT", 1)));
        dcnr = recordU32(readAdmin(conn), "STTS");
        wrapped = ask(2000).second;  // the search wrapped to 1, now free again
        done = true;
        conn.waitWithoutReading();
    });
    link_ = connectTo(peer.port());
    makeMuxer();
    const uint16_t backendPort = backend.port();
    muxer_->setWhitelistFactory([backendPort] { return new OpenWhitelist(backendPort); });
    muxer_->setPeerId("KTM-0000002a-0001-0002-0003-00000000abcd");
    ASSERT_TRUE(muxer_->startLinkRx(link_));
    // 257 requests, each connected to the backend: a sanitized run beside a
    // build took over a minute. The bound only ends a hang.
    ASSERT_TRUE(kesptest::eventually([&] { return done.load(); }, std::chrono::minutes(5)));
    ASSERT_EQ(slots.size(), 255u);
    for (size_t i = 0; i < slots.size(); ++i) {
        EXPECT_EQ(statuses[i], 0u) << i;
        EXPECT_EQ(slots[i], i + 1) << i;
    }
    EXPECT_EQ(duplicate, 2u);
    EXPECT_EQ(full, 4u);
    EXPECT_EQ(dcnr, 0u);
    EXPECT_EQ(wrapped, 1u);
    EXPECT_TRUE(kesptest::eventually([&] { return backendClosed.load() >= 1; }));
    // The 256th request was connected, then given up.
    EXPECT_TRUE(kesptest::eventually([&] { return backendConnections.load() == 257; }));
    muxer_->stopLink();
}
