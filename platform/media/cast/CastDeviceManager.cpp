/*
 * Runs one sender's connection to a receiver as a small state machine and passes message text both
 * ways. Requests leave through sendMessage; replies enter didReceiveMessage, which gives receiver
 * messages to receiverMessage and the rest to the connected channels on the same namespace. A
 * launch needs an open connection, and its answer is recognised by the request id kept in
 * launchRequestID_; only that answer sets application_ and marks the channels connected. A failed
 * or closed connection is torn down in endConnection before the delegate hears of it.
 */
#include "platform/media/cast/CastDeviceManager.h"

#include <algorithm>

#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastLogger.h"
#include "platform/media/cast/CastMessages.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/media/cast/CastSimulatedReceiver.h"

namespace pf {

namespace {

ErrorPtr castConnectionError(long code, const std::string& description) {
    return Error::withDescription(kCastErrorDomain, code, description);
}

}  // namespace

std::shared_ptr<CastDeviceManager> CastDeviceManager::create(CastDevicePtr device, std::string clientPackageName) {
    return std::shared_ptr<CastDeviceManager>(new CastDeviceManager(std::move(device), std::move(clientPackageName)));
}

CastDeviceManager::CastDeviceManager(CastDevicePtr device, std::string clientPackageName)
    : device_(std::move(device)), clientPackageName_(std::move(clientPackageName)) {}

// The receiver gets the raw pointer because shared_from_this no longer works during destruction.
// After endConnection receiver_ is null, so it is not told twice.
CastDeviceManager::~CastDeviceManager() {
    if (receiver_) receiver_->senderGone(this);
}

void CastDeviceManager::connect() {
    if (state_ != ConnectionState::Disconnected) return;
    state_ = ConnectionState::Connecting;
    receiver_ = device_ ? CastReceiverModel::shared().receiverForDevice(*device_) : nullptr;
    if (receiver_) {
        receiver_->senderConnecting(shared_from_this());
        return;
    }
    // The failure is queued, so the delegate hears of it after connect() has returned. The weak
    // pointer keeps the queued task from extending the manager's life.
    std::weak_ptr<CastDeviceManager> weak = shared_from_this();
    CastReceiverModel::shared().enqueue([weak] {
        if (auto manager = weak.lock())
            manager->connectionDidFail(castConnectionError(kCastErrorCodeDeviceUnreachable, "no such receiver"));
    });
}

void CastDeviceManager::disconnect() {
    if (state_ == ConnectionState::Disconnected || state_ == ConnectionState::Disconnecting) return;
    // Set before the receiver is told and the close is queued: from here sendMessage refuses, and
    // a late connectionDidOpen or connectionDidFail is ignored because the state is no longer
    // Connecting.
    state_ = ConnectionState::Disconnecting;
    if (receiver_) receiver_->senderDisconnecting(this);
    std::weak_ptr<CastDeviceManager> weak = shared_from_this();
    CastReceiverModel::shared().enqueue([weak] {
        if (auto manager = weak.lock()) manager->connectionDidClose(nullptr);
    });
}

long CastDeviceManager::launchApplication(const std::string& applicationID) {
    if (!isConnected()) return kCastInvalidRequestID;
    const long requestID = CastChannel::nextRequestID();
    Dictionary message{{"type", "LAUNCH"}, {"requestId", requestID}, {"appId", applicationID}};
    // The launch is recorded only once the receiver has accepted the message, so a refused one
    // returns 0 and leaves an earlier pending launch as it was. An accepted one replaces it, and
    // only the latest id is matched in receiverMessage.
    if (!sendMessage(kCastReceiverNamespace, castMessageText(message))) return kCastInvalidRequestID;
    launchRequestID_ = requestID;
    launchingApplicationID_ = applicationID;
    return requestID;
}

bool CastDeviceManager::leaveApplication() {
    if (!isConnected() || !application_) return false;
    (void)sendMessage(kCastConnectionNamespace, castMessageText(Dictionary{{"type", "CLOSE"}}));
    // The channels stop sending at once, but their didDisconnect calls are queued so that none
    // runs inside the caller's own call. The device connection itself stays open, and the delegate
    // is not told.
    dropApplication(true);
    return true;
}

// The level is sent as given, and volume_ is left alone: it changes when a status from the
// receiver reports the new level.
long CastDeviceManager::setVolume(float volumeLevel) {
    if (!isConnected()) return kCastInvalidRequestID;
    const long requestID = CastChannel::nextRequestID();
    Dictionary message{{"type", "SET_VOLUME"},
                       {"requestId", requestID},
                       {"volume", Dictionary{{"level", static_cast<double>(volumeLevel)}}}};
    return sendMessage(kCastReceiverNamespace, castMessageText(message)) ? requestID : kCastInvalidRequestID;
}

bool CastDeviceManager::addChannel(const CastChannelPtr& channel) {
    if (!channel || std::find(channels_.begin(), channels_.end(), channel) != channels_.end()) return false;
    channels_.push_back(channel);
    channel->attach(shared_from_this());
    // A channel added while an application is connected can send at once, but hears didConnect
    // later. The check in the queued task skips the call if the channel was disconnected or
    // removed in between.
    if (application_) {
        channel->setConnected(true);
        std::weak_ptr<CastChannel> weak = channel;
        CastReceiverModel::shared().enqueue([weak] {
            if (auto c = weak.lock(); c && c->isConnected()) c->didConnect();
        });
    }
    return true;
}

bool CastDeviceManager::removeChannel(const CastChannelPtr& channel) {
    auto it = std::find(channels_.begin(), channels_.end(), channel);
    if (it == channels_.end()) return false;
    channels_.erase(it);
    // Detached before the callback is queued, so didDisconnect already finds no device manager. A
    // channel that was not connected hears nothing.
    channel->detach();
    if (channel->isConnected()) {
        channel->setConnected(false);
        std::weak_ptr<CastChannel> weak = channel;
        CastReceiverModel::shared().enqueue([weak] {
            if (auto c = weak.lock()) c->didDisconnect();
        });
    }
    return true;
}

bool CastDeviceManager::sendMessage(const std::string& protocolNamespace, const std::string& payload) {
    if (!receiver_ || state_ != ConnectionState::Connected) return false;
    return receiver_->receiveMessage(shared_from_this(), protocolNamespace, payload);
}

void CastDeviceManager::connectionDidOpen() {
    if (state_ != ConnectionState::Connecting) return;
    // The state must change before CONNECT is sent, since sendMessage refuses in any state but
    // Connected. The delegate comes last, so it can launch an application from its callback.
    state_ = ConnectionState::Connected;
    (void)sendMessage(kCastConnectionNamespace, castMessageText(Dictionary{{"type", "CONNECT"}}));
    if (auto d = delegate()) d->didConnect(shared_from_this());
}

void CastDeviceManager::connectionDidFail(const ErrorPtr& error) {
    if (state_ != ConnectionState::Connecting) return;
    endConnection();
    if (auto d = delegate()) d->didFailToConnectWithError(shared_from_this(), error);
}

void CastDeviceManager::connectionDidClose(const ErrorPtr& error) {
    if (state_ == ConnectionState::Disconnected) return;
    endConnection();
    if (auto d = delegate()) d->didDisconnectWithError(shared_from_this(), error);
}

// Channels stay in channels_, so a later connect() and launch on this manager serve them again.
// The receiver is told before its pointer is released.
void CastDeviceManager::endConnection() {
    dropApplication(false);
    state_ = ConnectionState::Disconnected;
    launchRequestID_ = 0;
    if (receiver_) receiver_->senderGone(this);
    receiver_.reset();
}

void CastDeviceManager::dropApplication(bool later) {
    application_.reset();
    sessionID_.clear();
    for (const auto& channel : channels_) {
        if (!channel->isConnected()) continue;
        // Cleared before the callback in both modes, so a channel that tries to send from
        // didDisconnect gets false. Channels that were not connected are skipped and hear no
        // second disconnect.
        channel->setConnected(false);
        if (!later) {
            channel->didDisconnect();
            continue;
        }
        std::weak_ptr<CastChannel> weak = channel;
        CastReceiverModel::shared().enqueue([weak] {
            if (auto c = weak.lock()) c->didDisconnect();
        });
    }
}

void CastDeviceManager::didReceiveMessage(const std::string& protocolNamespace, const std::string& payload) {
    if (state_ != ConnectionState::Connected) return;
    CastInboundMessage inbound = readCastMessage(protocolNamespace, payload);
    if (inbound.kind == CastInboundMessage::Kind::Receiver) {
        receiverMessage(*inbound.receiver);
        return;
    }
    // Unreadable text on the media namespace is still passed on, because the media channel reads
    // and logs it itself. On other namespaces it is dropped here.
    if (inbound.kind == CastInboundMessage::Kind::Unreadable && protocolNamespace != kCastMediaNamespace) {
        CastLogger::log("CastDeviceManager", "dropped a message it cannot read");
        return;
    }
    // Copied: a channel may remove itself while it reads.
    const auto channels = channels_;
    for (const auto& channel : channels)
        if (channel->isConnected() && channel->protocolNamespace() == protocolNamespace)
            channel->didReceiveTextMessage(payload);
}

// Each channel on the namespace is told, whichever one sent the request, so a channel has to
// recognise its own ids.
void CastDeviceManager::requestWasAbandoned(const std::string& protocolNamespace, long requestID, bool replaced) {
    const auto channels = channels_;
    for (const auto& channel : channels)
        if (channel->protocolNamespace() == protocolNamespace) channel->requestWasAbandoned(requestID, replaced);
}

void CastDeviceManager::receiverMessage(const CastReceiverMessage& message) {
    auto self = shared_from_this();
    // The id is tested against 0 first: 0 means no launch is pending, and a status that answers no
    // request must not pass for a launch answer.
    const bool answersLaunch = launchRequestID_ != 0 && message.requestID == launchRequestID_;
    if (!message.wellFormed) {
        CastLogger::log("CastDeviceManager", "dropped a malformed receiver message");
        if (!answersLaunch) return;
        launchRequestID_ = 0;
        if (auto d = delegate())
            d->didFailToConnectToApplicationWithError(
                self, castConnectionError(kCastErrorCodeInvalidResponse, "malformed " + message.type));
        return;
    }
    if (message.type == "LAUNCH_ERROR") {
        if (!answersLaunch) return;
        launchRequestID_ = 0;
        if (auto d = delegate())
            d->didFailToConnectToApplicationWithError(
                self, castConnectionError(kCastErrorCodeApplicationNotFound,
                                          message.reason.empty() ? "LAUNCH_ERROR" : message.reason));
        return;
    }
    if (message.type != "RECEIVER_STATUS") return;

    // With an application connected, the status is searched for that one; otherwise for the one
    // last launched. If several entries match, the last one is used.
    const std::string& wanted = application_ ? application_->applicationID() : launchingApplicationID_;
    const CastApplicationEntry* running = nullptr;
    for (const auto& entry : message.applications)
        if (entry.applicationID == wanted) running = &entry;

    // Only the launch's answer can connect an application: a status that answers nothing, arriving
    // while none is connected, changes no application state even if the wanted one is running.
    if (answersLaunch) {
        launchRequestID_ = 0;
        if (!running) {
            if (auto d = delegate())
                d->didFailToConnectToApplicationWithError(
                    self, castConnectionError(kCastErrorCodeApplicationNotRunning, "application not running"));
        } else {
            application_ = std::make_shared<CastApplicationMetadata>(running->applicationID, running->displayName,
                                                                     running->namespaces);
            sessionID_ = running->sessionID;
            // All channels are marked connected before the first is told, so that a didConnect
            // callback can already send through another channel.
            for (const auto& channel : channels_) channel->setConnected(true);
            for (const auto& channel : channels_) channel->didConnect();
            if (auto d = delegate()) d->didConnectToCastApplication(self, application_, sessionID_, true);
        }
    } else if (application_ && !running) {
        dropApplication(false);
        if (auto d = delegate())
            d->didDisconnectFromApplicationWithError(
                self, castConnectionError(kCastErrorCodeApplicationNotRunning, "application stopped"));
    }
    // The callbacks above may have ended the connection, in which case no volume is reported for
    // it.
    if (state_ != ConnectionState::Connected) return;

    // A status may carry just one of the two values; the other keeps its last known value, or 1.0
    // and not muted before any report. A level of 1.4 becomes 1.0. The first report counts as a
    // change even if it equals those defaults, as an empty optional differs from any value.
    if (message.volumeLevel || message.muted) {
        // The kit's level is 0 to 1, whatever a receiver writes.
        const float level = message.volumeLevel ? static_cast<float>(std::clamp(*message.volumeLevel, 0.0, 1.0))
                                                : volume_.value_or(1.0f);
        const bool muted = message.muted ? *message.muted : muted_.value_or(false);
        if (volume_ != level || muted_ != muted) {
            volume_ = level;
            muted_ = muted;
            if (auto d = delegate()) d->volumeDidChangeToLevel(self, level, muted);
        }
    }
}

}  // namespace pf
