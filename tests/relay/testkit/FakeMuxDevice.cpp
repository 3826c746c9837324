#include "relay/testkit/FakeMuxDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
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

namespace {
// What may wait enciphered before the cipher waits, and what may wait in
// all, enciphered or not, before a stream's reader waits too.
constexpr size_t kQueuedBound = 1 << 20, kInFlightBound = 2 * kQueuedBound;
}  // namespace

FakeMuxDevice::Outbound::Outbound(TunnelChannel& channel) : channel_(channel) {
    cipher_ = std::thread([this] {
        markKitThread();
        cipherRun();
    });
    writer_ = std::thread([this] {
        markKitThread();
        writeRun();
    });
}

FakeMuxDevice::Outbound::~Outbound() {
    close();
}

void FakeMuxDevice::Outbound::close() {
    {
        std::lock_guard<std::mutex> l(mutex_);
        open_ = false;
        plain_.clear();
        ciphered_.clear();
    }
    plainRoom_.notify_all();
    plainReady_.notify_all();
    cipheredReady_.notify_all();
    if (cipher_.joinable() && cipher_.get_id() != std::this_thread::get_id()) cipher_.join();
    if (writer_.joinable() && writer_.get_id() != std::this_thread::get_id()) writer_.join();
}

bool FakeMuxDevice::Outbound::send(Bytes frames, bool bounded) {
    std::unique_lock<std::mutex> l(mutex_);
    const auto room = [&] { return plainBytes_ + cipheredBytes_ < kInFlightBound; };
    if (bounded) plainRoom_.wait(l, [&] { return !open_ || room(); });
    if (!open_) return false;
    plainBytes_ += frames.size();
    plain_.push_back(std::move(frames));
    // Each written batch wakes one waiting stream; room left passes the wake on.
    const bool roomLeft = room();
    l.unlock();
    plainReady_.notify_one();
    if (bounded && roomLeft) plainRoom_.notify_one();
    return true;
}

Bytes FakeMuxDevice::Outbound::buffer(size_t size) {
    Bytes b;
    {
        std::lock_guard<std::mutex> l(spareMutex_);
        if (!spare_.empty()) {
            b = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    b.resize(size);
    return b;
}

void FakeMuxDevice::Outbound::cipherRun() {
    // This thread is the one serial stage: it only enciphers. The streams hear
    // of room from the writer, and the writer hears of a batch once the lock
    // is let go, so that a woken thread does not wait at once for this one.
    const auto ready = [&] { return !plain_.empty() && cipheredBytes_ < kQueuedBound; };
    bool untold = false;  // a batch was queued that the writer has not been told of
    std::unique_lock<std::mutex> l(mutex_);
    for (;;) {
        if (untold && open_ && !ready()) {
            l.unlock();
            cipheredReady_.notify_one();
            untold = false;
            l.lock();
        }
        plainReady_.wait(l, [&] { return !open_ || ready(); });
        if (!open_) return;
        Bytes b = std::move(plain_.front());
        plain_.pop_front();
        plainBytes_ -= b.size();
        l.unlock();
        if (untold) {
            cipheredReady_.notify_one();
            untold = false;
        }
        const bool ok = channel_.encipherInPlace(b);
        l.lock();
        if (!ok) {
            open_ = false;
            plainRoom_.notify_all();
            cipheredReady_.notify_all();
            return;
        }
        if (!open_) return;
        cipheredBytes_ += b.size();
        ciphered_.push_back(std::move(b));
        untold = true;
    }
}

bool FakeMuxDevice::Outbound::writeAll(std::vector<Bytes>& pieces) {
    iovec vector[kWriteBatch];
    size_t first = 0, offset = 0;  // the first piece not yet written, and how much of it is
    while (first < pieces.size()) {
        size_t n = 0;
        for (size_t i = first; i < pieces.size() && n < kWriteBatch; ++i, ++n)
            vector[n] = {pieces[i].data() + (i == first ? offset : 0), pieces[i].size() - (i == first ? offset : 0)};
        msghdr m{};
        m.msg_iov = vector;
        m.msg_iovlen = n;
        const ssize_t w = ::sendmsg(channel_.conn().fd(), &m, MSG_NOSIGNAL);
        if (w <= 0) return false;
        size_t done = offset + static_cast<size_t>(w);
        while (first < pieces.size() && done >= pieces[first].size()) done -= pieces[first++].size();
        offset = done;
    }
    return true;
}

void FakeMuxDevice::Outbound::writeRun() {
    std::vector<Bytes> batch;
    for (;;) {
        size_t bytes = 0;
        {
            std::unique_lock<std::mutex> l(mutex_);
            cipheredReady_.wait(l, [&] { return !open_ || !ciphered_.empty(); });
            if (!open_) return;
            // Whatever is ready goes out in one system call.
            while (!ciphered_.empty() && batch.size() < kWriteBatch) {
                bytes += ciphered_.front().size();
                batch.push_back(std::move(ciphered_.front()));
                ciphered_.pop_front();
            }
        }
        const bool ok = writeAll(batch);
        {
            std::lock_guard<std::mutex> l(mutex_);
            cipheredBytes_ -= bytes;
            if (!ok) {
                // The link is gone: nothing queued after this may go out either.
                open_ = false;
                plain_.clear();
                ciphered_.clear();
            }
        }
        if (!ok) {
            plainRoom_.notify_all();
            plainReady_.notify_all();
            return;
        }
        // Room for the cipher's next, and for the streams.
        plainReady_.notify_one();
        plainRoom_.notify_one();
        {
            std::lock_guard<std::mutex> l(spareMutex_);
            for (Bytes& b : batch)
                if (spare_.size() < 8) spare_.push_back(std::move(b));
        }
        batch.clear();
    }
}

bool FakeMuxDevice::sendAdmin(const std::string& command, const Bytes& body) {
    std::shared_ptr<Outbound> out;
    {
        std::lock_guard<std::mutex> l(sendMutex_);
        out = out_;
    }
    // Not bounded: an answer never waits behind stream bytes.
    return out != nullptr && out->send(muxAdminFrame(command, body), false);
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
        std::shared_ptr<Outbound> out;
        {
            std::lock_guard<std::mutex> l(sendMutex_);
            out = out_;
        }
        std::lock_guard<std::mutex> l(mutex_);
        streams_[slot].pump = std::thread([this, slot, fd, out] {
            markKitThread();
            // One read lands straight in the payloads of up to 64 whole
            // frames, which then go to the link together.
            constexpr size_t kPayload = 4090, kStride = 6 + kPayload, kFrames = 64;
            static_assert(kStride % 16 == 0, "full frames need no padding");
            iovec pieces[kFrames];
            if (out == nullptr) return;
            for (;;) {
                Bytes frames = out->buffer(kFrames * kStride);
                for (size_t k = 0; k < kFrames; ++k) pieces[k] = {frames.data() + k * kStride + 6, kPayload};
                msghdr m{};
                m.msg_iov = pieces;
                m.msg_iovlen = kFrames;
                const ssize_t n = ::recvmsg(fd, &m, 0);
                if (n <= 0) break;
                size_t size = 0;
                for (size_t at = 0; at < static_cast<size_t>(n); at += kPayload)
                    size = at / kPayload * kStride + muxFinishFrame(frames.data() + at / kPayload * kStride, slot,
                                                                    std::min(kPayload, static_cast<size_t>(n) - at));
                frames.resize(size);
                if (!out->send(std::move(frames), true)) return;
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
    auto out = std::make_shared<Outbound>(channel);
    {
        std::lock_guard<std::mutex> l(sendMutex_);
        out_ = out;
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
    // The channel goes with this call: the pumps stop using it.
    out->close();
    {
        std::lock_guard<std::mutex> l(sendMutex_);
        if (out_ == out) out_.reset();
    }
    std::lock_guard<std::mutex> l(mutex_);
    for (auto& [slot, st] : streams_)
        if (st.fd >= 0 && !st.ended) ::shutdown(st.fd, SHUT_RDWR);
}

}  // namespace kesptest
