#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Observable.h"

namespace pf {

class CastDeviceManager;

/// A channel of messages on one namespace, added to a device connection; it
/// is connected while the connection is connected to the receiver
/// application. Subclasses read what arrives. Main thread only.
class CastChannel : public Observable, public std::enable_shared_from_this<CastChannel> {
public:
    explicit CastChannel(std::string protocolNamespace);
    ~CastChannel() override;

    const std::string& protocolNamespace() const { return namespace_; }
    bool isConnected() const { return connected_; }
    std::shared_ptr<CastDeviceManager> deviceManager() const { return manager_.lock(); }

    /// Sends the text on the channel's namespace; false (nothing sent) when
    /// the channel is not connected or the connection refuses it.
    bool sendTextMessage(const std::string& message);

    // What the device connection delivers, on the main thread.
    virtual void didReceiveTextMessage(const std::string& message) { (void)message; }
    virtual void didConnect() {}
    virtual void didDisconnect() {}
    /// A request of this channel that will get no answer: given up (cancelled)
    /// or superseded by a later one (replaced).
    virtual void requestWasAbandoned(long requestID, bool replaced) {
        (void)requestID;
        (void)replaced;
    }

    /// A new request id, unique in the process (never 0).
    static long nextRequestID();

private:
    friend class CastDeviceManager;
    void attach(const std::shared_ptr<CastDeviceManager>& manager) { manager_ = manager; }
    void detach() { manager_.reset(); }
    void setConnected(bool connected) { connected_ = connected; }

    std::string namespace_;
    std::weak_ptr<CastDeviceManager> manager_;
    bool connected_ = false;
};
using CastChannelPtr = std::shared_ptr<CastChannel>;

}  // namespace pf
