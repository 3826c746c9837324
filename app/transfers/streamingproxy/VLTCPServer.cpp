/*
 * Listens on the loopback interface, wraps each accepted socket in a VLTCPConnection and holds the
 * owning references in connections_ until the connection reports its close. When a connection
 * reports a device failure, httpConnectionFailed pauses them all and asks the relay to reconnect;
 * reconnected then resumes those that had made progress, or stops the server and shows an alert.
 * connectionFailed_ keeps this to one recovery at a time.
 */
#include "app/transfers/streamingproxy/VLTCPServer.h"

#include <unistd.h>

#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLAlertView.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/transfers/VLLoopbackListeners.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/net/SocketStream.h"

namespace {

void serverLog(std::string_view method, pf::FormatString format, const auto&... args) {
    VLFileLogFrom("VLTCPServer", method, VLLogLevelDebug, VLLogContextNet, format, args...);
}

std::shared_ptr<VLStreamingProxyNeighbours> proxyNeighbours() {
    return VLStreamingProxyServicesProvider::requiredOr<VLStreamingProxyAppNeighbours>();
}

}  // namespace

std::shared_ptr<VLTCPServer> VLTCPServer::create(std::string name, std::uint16_t port) {
    std::shared_ptr<VLTCPServer> s(new VLTCPServer);
    s->name_ = std::move(name);
    s->port_ = port;
    return s;
}

// Repeats the steps of stop() instead of calling it, because stop() uses shared_from_this, which
// throws once destruction has begun.
VLTCPServer::~VLTCPServer() {
    releaseSockets();
    for (const auto& c : connections_) {
        c->setDelegate({});
        c->closeConnectionToMoviePlayer();
    }
}

const std::string& VLTCPServer::pathToken() {
    // Made once per process and shared by all servers, so a URL handed to the player keeps its
    // token after a stop and restart. The 16 random bytes give 32 hex digits.
    static const std::string token = [] {
        auto bytes = pf::SecureRandom::bytes(16);
        return bytes ? pf::Hex::encode(*bytes) : std::string("0000000000000000");
    }();
    return token;
}

std::string VLTCPServer::localURLForPath(std::string_view pathAndQuery) const {
    std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/" + pathToken();
    // A path of "movies/a.mp4" gets a slash between it and the token, while "/movies/a.mp4" is
    // appended as it is. An empty path leaves the URL ending in the token, which a connection maps
    // to the device's root.
    if (!pathAndQuery.empty() && pathAndQuery.front() != '/') url += "/";
    url += pathAndQuery;
    return url;
}

bool VLTCPServer::start() {
    if (ipv4socket_) return true;  // listening already, on `port`
    std::weak_ptr<VLTCPServer> weak = weak_from_this();
    // The listener holds the server weakly, so an open socket does not keep it alive. A handle
    // accepted after the server has gone has no other owner and is closed on the spot.
    auto onAccept = [weak](pf::Socket&, pf::NativeSocket handle) {
        if (auto self = weak.lock()) {
            self->accepted(handle);
        } else {
            ::close(handle);
        }
    };
    auto listeners = VLLoopbackListeners::open(port_, onAccept);
    ipv4socket_ = std::move(listeners.ipv4);
    ipv6socket_ = std::move(listeners.ipv6);
    // Only the IPv4 listener decides success; the IPv6 one may be missing.
    return ipv4socket_ != nullptr;
}

void VLTCPServer::releaseSockets() {
    for (auto* s : {&ipv4socket_, &ipv6socket_}) {
        if (*s) (*s)->invalidate();
        s->reset();
    }
}

// Ends listening and every connection, after which start() can open new listeners. The delegates
// are cleared first, so the closing connections do not call back into the server.
void VLTCPServer::stop() {
    auto self = shared_from_this();
    releaseSockets();
    auto connections = std::move(connections_);
    connections_.clear();
    for (const auto& c : connections) {
        c->setDelegate({});
        c->closeConnectionToMoviePlayer();
    }
    connectionFailed_ = false;
}

void VLTCPServer::accepted(pf::NativeSocket handle) {
    auto pair = pf::streamPairWithSocket(handle);
    if (!pair.input || !pair.output) {
        ::close(handle);
        return;
    }
    // From here the streams close the socket themselves, so the early return below must not close
    // the handle a second time.
    pair.input->setShouldCloseNativeSocket(true);
    pair.output->setShouldCloseNativeSocket(true);
    auto connection = VLTCPConnection::create(std::move(pair.input), std::move(pair.output), pathToken());
    if (!connection) return;
    connection->setDelegate(weak_from_this());
    connections_.push_back(std::move(connection));
}

void VLTCPServer::didClosedConnection(VLTCPConnection& connection) {
    std::erase_if(connections_, [&](const VLTCPConnectionPtr& c) { return c.get() == &connection; });
}

// Every failing connection arrives here, but only the first starts a reconnect. Those that fail
// while it runs are paused with the rest and wait for its outcome.
void VLTCPServer::httpConnectionFailed() {
    auto self = shared_from_this();
    for (const auto& c : connections_) c->pause();
    if (connectionFailed_) return;
    connectionFailed_ = true;
    auto neighbours = proxyNeighbours();
    if (!neighbours->hasSelectedRelayDevice()) {
        serverLog("httpConnectionFailed", "Remote Connection Failed");
        // stop() also clears connectionFailed_, so a failure after a restart is handled afresh.
        stop();
        showConnectionFailedAlertView();
        return;
    }
    std::weak_ptr<VLTCPServer> weak = weak_from_this();
    neighbours->reconnectWithCompletionHandler([weak](bool success) {
        // The relay answers on its own queue; the connections live on the main thread.
        pf::RunLoop::main().perform([weak, success] {
            if (auto s = weak.lock()) s->reconnected(success);
        });
    });
}

void VLTCPServer::reconnected(bool success) {
    auto self = shared_from_this();
    if (!success) {
        serverLog("httpConnectionFailed", "Remote Reconnection could not be performed");
        stop();
        showConnectionFailedAlertView();
        return;
    }
    long resumed = 0;
    // A copy is walked because resume() may close a connection, and didClosedConnection then
    // removes it from connections_.
    auto connections = connections_;
    for (const auto& c : connections) {
        // Only connections that got bytes since their last resume, or since their creation, are
        // tried again, so a device that reconnects but delivers nothing leads to the alert instead
        // of endless reconnects. With three connections of which two had bytes, resumed is 2 and
        // the third is closed below.
        if (!c->connectionReceivedBytesAfterResume()) continue;
        c->resume();
        ++resumed;
    }
    // A connection left paused would hold its player for ever: it closes, and the player asks again.
    if (resumed > 0) {
        for (const auto& c : connections) {
            if (!c->isPaused()) continue;
            c->setDelegate({});
            c->closeConnectionToMoviePlayer();
            std::erase(connections_, c);
        }
    }
    // After a resume the flag clears, so the next failure may reconnect again. With nothing
    // resumed it stays set only until stop() clears it.
    connectionFailed_ = resumed == 0;
    if (resumed == 0) {
        serverLog("httpConnectionFailed", "Reconnection successful but unable to resume connection");
        stop();
        showConnectionFailedAlertView();
    }
}

void VLTCPServer::showConnectionFailedAlertView() {
    auto neighbours = proxyNeighbours();
    const std::string message = localizedStringWithFormat(
        "Confirm that your %@ device is powered on. Also, make sure that the mobile device is connected to the %@ "
        "device's Wi-Fi or, that they are both connected to the same Wi-Fi.",
        {pf::Value(neighbours->connectedZRVModelName()), pf::Value(neighbours->currentDeviceSSID())});
    auto alert = VLAlertView::create(VLLocalizedString("Connection failed."), message, shared_from_this(),
                                     VLLocalizedString("Continue"), {VLLocalizedString("Close Player")});
    alert->setTag(kVLTCPServerConnectionFailedAlertTag);
    VLAlertManager::sharedManager()->addAlertToQueue(alert, true);
}

void VLTCPServer::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>&, long buttonIndex) {
    // Index 1 is "Close Player"; "Continue" just dismisses the alert. The controller may be gone
    // by the time the user answers, and then nothing is stopped.
    if (buttonIndex != 1) return;
    if (auto controller = moviePlayerViewController()) proxyNeighbours()->stopMoviePlayer(controller);
}
