#pragma once

#include "relay/testkit/FakeTunnelServer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Kesp {
class IStream;
class tqIceConnection;
}  // namespace Kesp

namespace kesptest {

/// The device's side of a peer-to-peer session: answers the app's offer
/// (request 66) with one candidate of its own, answers the checks in the
/// controlled role (the library's own checks serve here), and runs the
/// tunnel server of the script over the pseudo-TCP stream.
class FakeIceDevice {
public:
    FakeIceDevice(TunnelScript script, std::string address);
    ~FakeIceDevice();
    FakeIceDevice(const FakeIceDevice&) = delete;
    FakeIceDevice& operator=(const FakeIceDevice&) = delete;

    /// The device's offer for the app's; negotiation starts on a thread of
    /// its own. An empty result when the app's offer could not be read.
    Bytes answerOffer(const Bytes& appOffer);
    /// The UDP port of the device's one candidate.
    uint16_t port() const { return port_; }
    /// Whether the checks found a pair and the stream came up.
    bool connected() const { return connected_.load(); }
    /// What the app offered, line by line (for the tests' checks).
    std::vector<std::string> appOfferLines();

private:
    void session(std::string ufrag, std::string password, std::vector<std::pair<std::string, int>> candidates);

    TunnelScript script_;
    std::string address_;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> connected_{false};
    std::mutex mutex_;
    std::vector<std::string> lines_;
    std::thread thread_;
    std::thread pump_;
    int fds_[2] = {-1, -1};
};

}  // namespace kesptest
