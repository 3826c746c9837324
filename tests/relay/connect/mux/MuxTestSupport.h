#pragma once

#include "relay/connect/mux/tqMuxerImp.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/MuxFrameCodec.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace muxtest {

using kesptest::Bytes;
using kesptest::Conn;

/// One whole frame from the far side's view (plain link, unit 16).
inline bool readFrame(Conn& conn, kesptest::MuxFrame& out) {
    Bytes header;
    if (!conn.readExact(header, 6)) return false;
    if (header[0] != 'G') return false;
    const size_t rest = (header[2] | header[3] << 8) + header[4];
    Bytes body;
    if (rest > 0 && !conn.readExact(body, rest)) return false;
    Bytes all = header;
    all.insert(all.end(), body.begin(), body.end());
    size_t offset = 0;
    std::vector<kesptest::MuxFrame> f;
    if (!kesptest::muxParse(all, offset, f) || f.size() != 1) return false;
    out = f[0];
    return true;
}

/// The next admin message, skipping pings when asked.
inline kesptest::MuxAdmin readAdmin(Conn& conn, bool skipPings = true) {
    for (;;) {
        kesptest::MuxFrame f;
        if (!readFrame(conn, f)) return {};
        if (f.slot != 0) continue;
        kesptest::MuxAdmin a = kesptest::muxAdmin(f);
        if (skipPings && (a.command == "ECPI" || a.command == "ECPO")) continue;
        return a;
    }
}

inline Bytes strr(uint32_t status) {
    using namespace kesptest;
    return muxAdminFrame("STRR", cat({tlvU32("STTS", status), tlvU32("SRVN", 0x54514658), tlvU32("SRVV", 0)}));
}
inline Bytes strq(uint32_t version = 1) {
    using namespace kesptest;
    return muxAdminFrame("STRQ", cat({tlvU32("VERS", version), tlvU32("APPN", 0x1234), tlvU32("APPV", 0)}));
}
inline Bytes pong(uint32_t counter) {
    return kesptest::muxAdminFrame("ECPO", kesptest::tlvU32("COUN", counter));
}
inline Bytes cntq(uint16_t port, uint32_t id) {
    using namespace kesptest;
    return muxAdminFrame("CNTQ", cat({tlvU16("PORT", port), tlvU32("APPN", 1234), tlvU32("ID  ", id)}));
}

inline Kesp::TcpStream* connectTo(uint16_t port) {
    auto* tcp = new Kesp::TcpStream(Kesp::Socket::IPv4);
    EXPECT_TRUE(tcp->connect(Kesp::HostAddress(std::string("127.0.0.1")), port));
    return tcp;
}

/// A link whose writes wait while its gate is shut, so frames stay queued
/// in the engine; reads and thread moves go straight to the TCP stream.
class GatedLink : public Kesp::IStream {
public:
    explicit GatedLink(Kesp::TcpStream* inner) : inner_(inner) {}
    void shut() {
        std::lock_guard<std::mutex> l(mutex_);
        open_ = false;
    }
    void open() {
        std::lock_guard<std::mutex> l(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    /// A write is waiting at the shut gate.
    bool holding() {
        std::lock_guard<std::mutex> l(mutex_);
        return held_ > 0;
    }
    /// The next `count` writes return -1 (the link's "try again") and write nothing.
    void refuseNext(int count) {
        std::lock_guard<std::mutex> l(mutex_);
        refusals_ = count;
    }
    int refusalsLeft() {
        std::lock_guard<std::mutex> l(mutex_);
        return refusals_;
    }
    int64_t writeData(const void* data, int64_t length) override {
        {
            std::unique_lock<std::mutex> l(mutex_);
            ++held_;
            cv_.wait(l, [&] { return open_; });
            --held_;
            if (refusals_ > 0) {
                --refusals_;
                return -1;
            }
        }
        return inner_->writeData(data, length);
    }
    void asyncReadData(void* buffer, int64_t size, Kesp::IStreamReadHandler* handler) override {
        inner_->asyncReadData(buffer, size, handler);
    }
    int32_t close() override { return inner_->close(); }
    void moveToThread(Kesp::Thread* thread) override { inner_->moveToThread(thread); }
    void detachFromCurrentThread() override { inner_->detachFromCurrentThread(); }
    void attachToThread(Kesp::Thread* thread) override { inner_->attachToThread(thread); }

private:
    Kesp::TcpStream* inner_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = true;
    int held_ = 0;
    int refusals_ = 0;
};

class MuxFixture : public ::testing::Test {
protected:
    ~MuxFixture() override {
        if (gated_) gated_->open();  // or the transmit thread never ends
        delete muxer_;
        gated_.reset();
        delete link_;
        // Only now: the muxer's threads read the clock until they are joined.
        if (manualClockInstalled_) Kesp::TimeSource::install(nullptr);
    }
    /// A clock only the test moves, installed until the muxer is gone.
    Kesp::ManualTimeSource& installManualClock() {
        Kesp::TimeSource::install(&manualClock_);
        manualClockInstalled_ = true;
        return manualClock_;
    }
    Kesp::tqMuxerImp* makeMuxer() {
        muxer_ = static_cast<Kesp::tqMuxerImp*>(Kesp::tqMuxerCreate(16, 61440, 204800));
        return muxer_;
    }
    Kesp::Application app_{0, nullptr};
    Kesp::ManualTimeSource manualClock_;
    bool manualClockInstalled_ = false;
    Kesp::tqMuxerImp* muxer_ = nullptr;
    Kesp::TcpStream* link_ = nullptr;
    std::unique_ptr<GatedLink> gated_;  // over link_, when a test holds frames back
};

}  // namespace muxtest
