#include "relay/testkit/FakeIceDevice.h"

#include "relay/connect/p2p/tqIceConnection.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/testkit/CoturnStunServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <sstream>

namespace kesptest {

namespace {

const char kDeviceUfrag[] = "DvCe";
const char kDevicePassword[] = "DpWd";

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) {
        if (!piece.empty()) out.push_back(piece);
    }
    return out;
}

// Hands what the stream delivers to a descriptor; the stream's end shuts it
// down. Once stopped it reads on no more: a delivery still running on the
// engine thread finishes first.
struct StreamToFd : Kesp::IStreamReadHandler {
    Kesp::IStream* stream = nullptr;
    int fd = -1;
    char buffer[16384];
    std::mutex mutex;
    bool active = true;  // guarded by mutex
    void arm() { stream->asyncReadData(buffer, sizeof buffer, this); }
    void stop() {
        std::lock_guard<std::mutex> lock(mutex);
        active = false;
    }
    void readData(void* data, int64_t length) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (!active) return;
        if (length <= 0) {
            ::shutdown(fd, SHUT_WR);
            return;
        }
        const char* p = static_cast<const char*>(data);
        int64_t left = length;
        while (left > 0) {
            const ssize_t n = ::send(fd, p, static_cast<size_t>(left), MSG_NOSIGNAL);
            if (n <= 0) return;
            p += n;
            left -= n;
        }
        arm();
    }
};

}  // namespace

FakeIceDevice::FakeIceDevice(TunnelScript script, std::string address)
    : script_(std::move(script)), address_(std::move(address)) {
    port_ = freeLoopbackUdpPort();
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_) != 0) fds_[0] = fds_[1] = -1;
}

FakeIceDevice::~FakeIceDevice() {
    stopping_ = true;
    for (int fd : fds_) {
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    if (thread_.joinable()) thread_.join();
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

std::vector<std::string> FakeIceDevice::appOfferLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

Bytes FakeIceDevice::answerOffer(const Bytes& appOffer) {
    std::string text(appOffer.begin(), appOffer.end());
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    const std::vector<std::string> lines = split(text, '\n');
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_ = lines;
    }
    if (lines.size() < 3 || thread_.joinable()) return {};
    std::vector<std::pair<std::string, int>> candidates;
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> fields = split(lines[i], ',');
        if (fields.size() != 5) return {};
        candidates.emplace_back(fields[2], std::stoi(fields[3]));
    }
    thread_ = std::thread(&FakeIceDevice::session, this, lines[0], lines[1], candidates);
    const std::string answer = std::string(kDeviceUfrag) + "\n" + kDevicePassword + "\n4,838861311," + address_ + "," +
                               std::to_string(port_) + ",srflx\n";
    Bytes out(answer.begin(), answer.end());
    out.push_back(0);
    return out;
}

void FakeIceDevice::session(std::string ufrag, std::string password,
                            std::vector<std::pair<std::string, int>> candidates) {
    Kesp::Application::RegisterExternalThread();
    // Outlives the engine: its thread may be delivering to it until the engine stops.
    StreamToFd out;
    {
        Kesp::tqIceConnection ice(false);
        Kesp::tqStunnedPair own;
        own.localAddress = own.publicAddress = Kesp::HostAddress(address_);
        own.localPort = own.publicPort = port_;
        Kesp::listOfStunnedPairs remote;
        for (const auto& [address, port] : candidates) {
            Kesp::tqStunnedPair c;
            c.publicAddress = Kesp::HostAddress(address);
            c.publicPort = port;
            remote.push_back(c);
        }
        Kesp::IStream* stream = nullptr;
        if (ice.addLocalBindings(kDeviceUfrag, kDevicePassword, {own}) &&
            ice.addRemoteBindings(ufrag, password, remote) && ice.negotiate())
            stream = ice.getIStream();
        if (stream != nullptr && fds_[0] >= 0) {
            connected_ = true;
            out.stream = stream;
            out.fd = fds_[0];
            out.arm();
            // The tunnel server's bytes go into the stream.
            std::thread pump([this, stream] {
                char buffer[16384];
                for (;;) {
                    const ssize_t n = ::recv(fds_[0], buffer, sizeof buffer, 0);
                    if (n <= 0 || stream->writeData(buffer, n) != n) break;
                }
            });
            Conn conn(fds_[1], stopping_);
            FakeTunnelServer::serve(conn, script_);
            ::shutdown(fds_[0], SHUT_RDWR);
            ::shutdown(fds_[1], SHUT_RDWR);
            pump.join();
            out.stop();
            stream->asyncReadData(nullptr, 0, nullptr);
            stream->close();
        }
        delete stream;
    }
    Kesp::Application::UnregisterExternalThread();
}

}  // namespace kesptest
