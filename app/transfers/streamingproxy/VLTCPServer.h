#pragma once

// The relay streaming proxy's listening side: two loopback sockets (IPv4 and
// IPv6, one port), the movie player's open connections, and the handling of
// a failed connection once for all of them: pause, reconnect the relay,
// resume, or stop and tell the user. Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/transfers/streamingproxy/VLTCPConnection.h"
#include "platform/foundation/Object.h"
#include "platform/net/Socket.h"
#include "platform/ui/AlertView.h"

namespace pf {
class MoviePlayerViewController;
}

/// The connection-failed alert's tag.
inline constexpr long kVLTCPServerConnectionFailedAlertTag = 1056;

class VLTCPServer : public pf::Object,
                    public VLTCPConnectionDelegate,
                    public pf::AlertViewDelegate,
                    public std::enable_shared_from_this<VLTCPServer> {
public:
    /// `initWithName:andPort:`; port 0 lets the system choose at the first start.
    static std::shared_ptr<VLTCPServer> create(std::string name, std::uint16_t port);
    ~VLTCPServer() override;

    /// Listens on 127.0.0.1 and ::1 at `port` (kept once chosen); nothing
    /// new while it listens. False, with nothing open, when it cannot.
    bool start();
    void stop();

    /// The random segment every player URL starts with, the same for the
    /// life of the process: other local programs cannot guess the proxy's URLs.
    static const std::string& pathToken();
    /// "http://127.0.0.1:<port>/<token>" + the device path (with its query).
    std::string localURLForPath(std::string_view pathAndQuery) const;

    std::uint16_t port() const { return port_; }
    void setPort(std::uint16_t port) { port_ = port; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::vector<VLTCPConnectionPtr>& connections() const { return connections_; }
    void setConnections(std::vector<VLTCPConnectionPtr> connections) { connections_ = std::move(connections); }
    std::shared_ptr<pf::MoviePlayerViewController> moviePlayerViewController() const {
        return moviePlayerViewController_.lock();
    }
    void setMoviePlayerViewController(const std::shared_ptr<pf::MoviePlayerViewController>& controller) {
        moviePlayerViewController_ = controller;
    }
    bool connectionFailed() const { return connectionFailed_; }
    bool isListening() const { return ipv4socket_ != nullptr; }

    void showConnectionFailedAlertView();

    // VLTCPConnectionDelegate
    void didClosedConnection(VLTCPConnection& connection) override;
    void httpConnectionFailed() override;
    // UIAlertViewDelegate
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

private:
    VLTCPServer() = default;
    void accepted(pf::NativeSocket handle);
    void reconnected(bool success);
    void releaseSockets();

    std::shared_ptr<pf::Socket> ipv4socket_;
    std::shared_ptr<pf::Socket> ipv6socket_;
    bool connectionFailed_ = false;
    std::uint16_t port_ = 0;
    std::vector<VLTCPConnectionPtr> connections_;
    std::weak_ptr<pf::MoviePlayerViewController> moviePlayerViewController_;
    std::string name_;
};

using VLTCPServerPtr = std::shared_ptr<VLTCPServer>;
