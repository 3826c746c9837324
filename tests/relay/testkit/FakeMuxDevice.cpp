#include "relay/testkit/FakeMuxDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "relay/testkit/RelayTestSupport.h"

namespace kesptest {

FakeMuxDevice::~FakeMuxDevice() {
    std::vector<std::thread> pumps;
    {
        std::lock_guard<std::mutex> l(mutex_);
        for (auto& [slot, s] : streams_) {
            if (s.fd >= 0) ::shutdown(s.fd, SHUT_RDWR);
            pumps.push_back(std::move(s.pump));
        }
    }
    for (auto& t : pumps)
        if (t.joinable()) t.join();
    std::lock_guard<std::mutex> l(mutex_);
    for (auto& [slot, s] : streams_)
        if (s.fd >= 0) ::close(s.fd);
}

std::vector<std::string> FakeMuxDevice::commands() {
    std::lock_guard<std::mutex> l(mutex_);
    return commands_;
}

void FakeMuxDevice::vanish() {
    const int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

bool FakeMuxDevice::sendFrames(Bytes& frames) {
    std::lock_guard<std::mutex> l(sendMutex_);
    return channel_ != nullptr && channel_->sendInPlace(frames);
}

bool FakeMuxDevice::sendAdmin(const std::string& command, const Bytes& body) {
    std::lock_guard<std::mutex> l(sendMutex_);
    return channel_ != nullptr && channel_->send(muxAdminFrame(command, body));
}

void FakeMuxDevice::endStream(uint8_t slot, bool sendDcnq) {
    int fd = -1;
    {
        std::lock_guard<std::mutex> l(mutex_);
        auto it = streams_.find(slot);
        if (it == streams_.end() || it->second.ended) return;
        it->second.ended = true;
        fd = it->second.fd;
    }
    // Shut down, not closed: the pump may be inside a read of it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (sendDcnq) sendAdmin("DCNQ", tlvU16("SLOT", slot));
}

void FakeMuxDevice::handleAdmin(const MuxAdmin& a) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        commands_.push_back(a.command);
    }
    if (a.command == "STRQ") {
        sendAdmin("STRR", cat({tlvU32("STTS", 0), tlvU32("SRVN", 0x54514658), tlvU32("SRVV", 0)}));
        started_ = true;
    } else if (a.command == "ECPI") {
        sendAdmin("ECPO", tlvU32("COUN", recordU32(a, "COUN")));
    } else if (a.command == "CNTQ") {
        const uint32_t id = recordU32(a, "ID  ");
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(backendPort_);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            sendAdmin("CNTR", cat({tlvU32("STTS", 3), tlvU16("SLOT", 0), tlvU32("ID  ", id)}));
            return;
        }
        uint8_t slot;
        {
            std::lock_guard<std::mutex> l(mutex_);
            slot = nextSlot_++;
            streams_[slot].fd = fd;
        }
        // The reply goes out before the first stream bytes.
        sendAdmin("CNTR", cat({tlvU32("STTS", 0), tlvU16("SLOT", slot), tlvU32("ID  ", id)}));
        ++opened_;
        std::lock_guard<std::mutex> l(mutex_);
        streams_[slot].pump = std::thread([this, slot, fd] {
            markKitThread();
            // What one read brings goes out as full frames in one ciphered write.
            constexpr size_t kPayload = 4090;
            Bytes buffer(64 * kPayload);
            Bytes frames;
            for (;;) {
                const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                frames.clear();
                for (size_t at = 0; at < static_cast<size_t>(n); at += kPayload)
                    muxAppendFrame(frames, slot, buffer.data() + at, std::min(kPayload, static_cast<size_t>(n) - at));
                if (!sendFrames(frames)) return;
            }
            endStream(slot, true);
        });
    } else if (a.command == "DCNQ") {
        const uint8_t slot = static_cast<uint8_t>(recordU32(a, "SLOT"));
        bool known;
        {
            std::lock_guard<std::mutex> l(mutex_);
            known = streams_.count(slot) != 0 && !streams_[slot].ended;
        }
        endStream(slot, false);
        sendAdmin("DCNR", cat({tlvU16("SLOT", slot), tlvU32("STTS", known ? 0 : 1)}));
    }
}

void FakeMuxDevice::serve(TunnelChannel& channel) {
    {
        std::lock_guard<std::mutex> l(sendMutex_);
        channel_ = &channel;
    }
    fd_ = channel.conn().fd();
    for (;;) {
        Bytes block;
        if (!channel.receive(block, 16)) break;
        if (block[0] != 'G') break;
        const size_t total = 6 + (block[2] | block[3] << 8) + block[4];
        if (total > 16) {
            Bytes rest;
            if (!channel.receive(rest, total - 16)) break;
            block.insert(block.end(), rest.begin(), rest.end());
        }
        size_t offset = 0;
        std::vector<MuxFrame> frames;
        if (!muxParse(block, offset, frames) || frames.size() != 1) break;
        const MuxFrame& f = frames[0];
        if (f.checksum != muxXor(f.payload)) break;
        if (f.slot == 0) {
            const MuxAdmin a = muxAdmin(f);
            handleAdmin(a);
            if (a.command == "CLSQ") break;
            continue;
        }
        int fd = -1;
        {
            std::lock_guard<std::mutex> l(mutex_);
            auto it = streams_.find(f.slot);
            if (it != streams_.end() && !it->second.ended) fd = it->second.fd;
        }
        size_t done = 0;
        while (fd >= 0 && done < f.payload.size()) {
            const ssize_t n = ::send(fd, f.payload.data() + done, f.payload.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    fd_ = -1;
    {
        // The channel goes with this call: the pumps stop using it.
        std::lock_guard<std::mutex> l(sendMutex_);
        channel_ = nullptr;
    }
    std::lock_guard<std::mutex> l(mutex_);
    for (auto& [slot, st] : streams_)
        if (st.fd >= 0 && !st.ended) ::shutdown(st.fd, SHUT_RDWR);
}

}  // namespace kesptest
