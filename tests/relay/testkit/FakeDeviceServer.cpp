#include "relay/testkit/FakeDeviceServer.h"

#include <zlib.h>

#include "relay/testkit/RelayTestSupport.h"

namespace kesptest {

FakeDeviceServer::FakeDeviceServer(Script script) : script_(std::move(script)) {
    peer_ = std::make_unique<FakePeer>([this](Conn& conn, int) { serve(conn); });
}

Bytes FakeDeviceServer::frame(uint8_t type, uint16_t sequence, const Bytes& payload, uint8_t flags, uint8_t service) {
    Bytes f{0xFE, flags};
    putBE(f, sequence, 2);
    f.push_back(service);
    f.push_back(0);
    f.push_back(0);
    f.push_back(type);
    putBE(f, payload.size(), 4);
    putBE(f, adler32(adler32(0, nullptr, 0), payload.data(), static_cast<uInt>(payload.size())), 4);
    uint8_t check = kTestFrameCheckConstant;
    for (uint8_t b : f) check ^= b;
    f.push_back(check);
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

Bytes FakeDeviceServer::reply(uint8_t type, uint16_t sequence, const Bytes& records) {
    Bytes payload{type, 0, 0};
    payload.insert(payload.end(), records.begin(), records.end());
    return frame(type, sequence, payload, 0x58);
}

Bytes FakeDeviceServer::addressBlock(uint8_t family, const Bytes& address, uint16_t port) {
    Bytes b{family};
    for (uint8_t a : address) b.push_back(a ^ kTestFrameCheckConstant);
    putBE(b, port, 2);
    return b;
}

std::vector<FakeDeviceServer::Request> FakeDeviceServer::requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool FakeDeviceServer::waitForRequests(size_t n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return requests_.size() >= n; });
}

void FakeDeviceServer::serve(Conn& conn) {
    for (;;) {
        Request r;
        if (!conn.readExact(r.frame, 17)) return;
        const uint32_t length = static_cast<uint32_t>(getBE(r.frame.data() + 8, 4));
        if (length > (1u << 20)) return;
        Bytes payload;
        if (!conn.readExact(payload, length)) return;
        r.frame.insert(r.frame.end(), payload.begin(), payload.end());
        r.flags = r.frame[1];
        r.sequence = static_cast<uint16_t>(getBE(r.frame.data() + 2, 2));
        r.service = r.frame[4];
        r.type = r.frame[7];
        uint8_t check = kTestFrameCheckConstant;
        for (size_t i = 0; i < 16; ++i) check ^= r.frame[i];
        const uint32_t adler = static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), payload.data(), length));
        r.checksOk = r.frame[0] == 0xFE && check == r.frame[16] && adler == getBE(r.frame.data() + 12, 4) &&
                     !payload.empty() && payload[0] == r.type;
        if (payload.size() > 1) (void)parseTlv(payload.data() + 1, payload.size() - 1, r.records);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(r);
        }
        changed_.notify_all();
        const Reply reply = script_(r);
        if (reply.kind == Reply::Close) return;
        if (reply.kind == Reply::Silence) {
            conn.waitWithoutReading();
            return;
        }
        if (!(reply.byteByByte ? conn.writeByteByByte(reply.bytes) : conn.write(reply.bytes))) return;
    }
}

}  // namespace kesptest
