#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/media/cast/CastApplicationMetadata.h"
#include "platform/media/cast/CastChannel.h"
#include "platform/media/cast/CastDevice.h"

namespace pf {

class CastDeviceManager;
class CastSimulatedReceiver;
struct CastReceiverMessage;

class CastDeviceManagerDelegate {
public:
    using Manager = std::shared_ptr<CastDeviceManager>;
    virtual ~CastDeviceManagerDelegate() = default;
    virtual void didConnect(const Manager& manager) { (void)manager; }
    virtual void didFailToConnectWithError(const Manager& manager, const ErrorPtr& error) {
        (void)manager;
        (void)error;
    }
    virtual void didConnectToCastApplication(const Manager& manager, const CastApplicationMetadataPtr& metadata,
                                             const std::string& sessionID, bool launchedApplication) {
        (void)manager;
        (void)metadata;
        (void)sessionID;
        (void)launchedApplication;
    }
    virtual void didFailToConnectToApplicationWithError(const Manager& manager, const ErrorPtr& error) {
        (void)manager;
        (void)error;
    }
    /// The connection ended: with an error when it was lost, none when asked for.
    virtual void didDisconnectWithError(const Manager& manager, const ErrorPtr& error) {
        (void)manager;
        (void)error;
    }
    virtual void didDisconnectFromApplicationWithError(const Manager& manager, const ErrorPtr& error) {
        (void)manager;
        (void)error;
    }
    virtual void didReceiveApplicationMetadata(const Manager& manager, const CastApplicationMetadataPtr& metadata) {
        (void)manager;
        (void)metadata;
    }
    virtual void volumeDidChangeToLevel(const Manager& manager, float volumeLevel, bool isMuted) {
        (void)manager;
        (void)volumeLevel;
        (void)isMuted;
    }
};

/// The connection to one Cast receiver: connects, launches a receiver
/// application, carries the channels' messages and the receiver's volume.
/// The delegate (held weakly) hears of each step on the main thread. Here
/// the receiver is one of the in-memory receiver model's; a device the model
/// does not know fails to connect. Main thread only.
class CastDeviceManager : public Object, public std::enable_shared_from_this<CastDeviceManager> {
public:
    enum class ConnectionState { Disconnected, Connecting, Connected, Disconnecting };

    static std::shared_ptr<CastDeviceManager> create(CastDevicePtr device, std::string clientPackageName);
    ~CastDeviceManager() override;

    const CastDevicePtr& device() const { return device_; }
    const std::string& clientPackageName() const { return clientPackageName_; }
    std::shared_ptr<CastDeviceManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<CastDeviceManagerDelegate>& delegate) { delegate_ = delegate; }

    void connect();
    /// Ends the connection; the delegate hears didDisconnectWithError without an error.
    void disconnect();
    /// Asks for the application; its request id, or 0 when not connected.
    long launchApplication(const std::string& applicationID);
    /// Leaves the receiver application running; false when not connected to one.
    bool leaveApplication();
    /// The receiver's volume, 0 to 1; the request id, or 0 when not connected.
    long setVolume(float volumeLevel);

    /// The channel's messages travel over this connection; it is connected
    /// while the application is. False for a channel already added or null.
    bool addChannel(const CastChannelPtr& channel);
    bool removeChannel(const CastChannelPtr& channel);

    ConnectionState connectionState() const { return state_; }
    bool isConnected() const { return state_ == ConnectionState::Connected; }
    bool isConnectedToApplication() const { return application_ != nullptr; }
    const CastApplicationMetadataPtr& applicationMetadata() const { return application_; }
    const std::string& applicationSessionID() const { return sessionID_; }

    /// Sends a message over the connection; false when there is none or the receiver refuses it.
    bool sendMessage(const std::string& protocolNamespace, const std::string& payload);

    // From the receiver model, on the main thread.
    void connectionDidOpen();
    void connectionDidFail(const ErrorPtr& error);
    void connectionDidClose(const ErrorPtr& error);
    void didReceiveMessage(const std::string& protocolNamespace, const std::string& payload);
    void requestWasAbandoned(const std::string& protocolNamespace, long requestID, bool replaced);

private:
    CastDeviceManager(CastDevicePtr device, std::string clientPackageName);
    void receiverMessage(const CastReceiverMessage& message);
    /// The application is gone: its channels disconnect (their callbacks queued when `later`).
    void dropApplication(bool later);
    void endConnection();

    CastDevicePtr device_;
    std::string clientPackageName_;
    std::weak_ptr<CastDeviceManagerDelegate> delegate_;
    ConnectionState state_ = ConnectionState::Disconnected;
    std::shared_ptr<CastSimulatedReceiver> receiver_;
    std::vector<CastChannelPtr> channels_;
    std::string launchingApplicationID_;
    long launchRequestID_ = 0;
    CastApplicationMetadataPtr application_;
    std::string sessionID_;
    std::optional<float> volume_;
    std::optional<bool> muted_;
};
using CastDeviceManagerPtr = std::shared_ptr<CastDeviceManager>;

}  // namespace pf
