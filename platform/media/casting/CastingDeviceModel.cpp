/*
 * Simulates casting devices in memory, with answers that come when the caller decides. A request
 * to a device or its media control is logged under a text label and waits in the model's pending
 * list; complete() picks it by label prefix and posts its answer to the main run loop.
 * Subscriptions and disconnect() are logged too but act at once, and the report methods call
 * subscribers directly. Discovery goes through a source that records the searched services and the
 * manager in the model, which later announces added, changed and removed devices to that manager.
 * A generation counter drops posted blocks that outlive a reset().
 */
#include "platform/media/casting/CastingDeviceModel.h"

#include <algorithm>

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/CastReceiverModel.h"
#include "platform/media/cast/CastSimulatedReceiver.h"

namespace pf {

namespace {

// Shared by the requests that complete() answers with success false. Code 1 tells a refusal apart
// from a lost connection (2) and failed discovery (3), all in the same domain.
ErrorPtr modelRefusal() {
    return Error::withDescription(kConnectSDKErrorDomain, 1, "The device refused the request.");
}

}  // namespace

// ---- The media control of one medium started on a simulated device

class SimulatedMediaControl final : public MediaControl, public std::enable_shared_from_this<SimulatedMediaControl> {
public:
    // Holds the device strongly, so a control that is still in use keeps its device alive. The
    // session text ends the label of each playback call, which tells apart the calls of two media
    // on one device.
    SimulatedMediaControl(std::shared_ptr<SimulatedConnectableDevice> device, std::string session)
        : device_(std::move(device)), session_(std::move(session)) {}

    void play(SuccessBlock ok, FailureBlock fail) override { simple("play", std::move(ok), std::move(fail)); }
    void pause(SuccessBlock ok, FailureBlock fail) override { simple("pause", std::move(ok), std::move(fail)); }
    void stop(SuccessBlock ok, FailureBlock fail) override { simple("stop", std::move(ok), std::move(fail)); }
    void seek(double seconds, SuccessBlock ok, FailureBlock fail) override {
        // Three decimals are fixed in the label, so a seek to 12.5 in the first session reads
        // "seek 12.500 session-1" and a prefix given to complete() has to be written the same way.
        simple(format("seek %.3f", seconds), std::move(ok), std::move(fail));
    }
    void fastForward(SuccessBlock ok, FailureBlock fail) override {
        simple("fastForward", std::move(ok), std::move(fail));
    }
    void rewind(SuccessBlock ok, FailureBlock fail) override { simple("rewind", std::move(ok), std::move(fail)); }
    void getPosition(std::function<void(double)> ok, FailureBlock fail) override {
        value("getPosition", &SimulatedConnectableDevice::reportedPosition_, std::move(ok), std::move(fail));
    }
    void getDuration(std::function<void(double)> ok, FailureBlock fail) override {
        value("getDuration", &SimulatedConnectableDevice::reportedDuration_, std::move(ok), std::move(fail));
    }
    bool offersPlayStateSubscription() const override {
        return device_->hasCapability(kMediaControlPlayStateSubscribe);
    }
    // Takes effect without waiting for complete(), and the failure block is dropped because
    // nothing here can fail. The block first runs at the next reportPlayState(); no current state
    // is sent on subscribing.
    ServiceSubscriptionPtr subscribePlayState(std::function<void(MediaControlPlayState)> ok, FailureBlock) override {
        auto& device = *device_;
        const long id = ++device.nextSubscriber_;
        device.playStateSubscribers_.emplace_back(id, std::move(ok));
        device.model_.logCall(device.label("subscribePlayState"));
        std::weak_ptr<SimulatedConnectableDevice> weak = device_;
        // The subscription holds the device weakly, so keeping one does not keep the device alive,
        // and ending it after the device is gone does nothing. Removal goes by id because
        // std::function objects cannot be compared with each other.
        return std::make_shared<ServiceSubscription>([weak, id] {
            if (auto d = weak.lock())
                std::erase_if(d->playStateSubscribers_, [id](const auto& s) { return s.first == id; });
        });
    }

    bool offersMediaInfoSubscription() const override { return device_->hasCapability(kMediaControlMetadataSubscribe); }
    ServiceSubscriptionPtr subscribeMediaInfo(std::function<void(const Dictionary&)> ok, FailureBlock) override {
        auto& device = *device_;
        // The counter is shared by the play state, media info and volume lists, so an id is unique
        // on the device and not just within one list.
        const long id = ++device.nextSubscriber_;
        device.mediaInfoSubscribers_.emplace_back(id, std::move(ok));
        device.model_.logCall(device.label("subscribeMediaInfo"));
        std::weak_ptr<SimulatedConnectableDevice> weak = device_;
        return std::make_shared<ServiceSubscription>([weak, id] {
            if (auto d = weak.lock())
                std::erase_if(d->mediaInfoSubscribers_, [id](const auto& s) { return s.first == id; });
        });
    }

private:
    // The answer captures the two blocks but not the control, so a play or pause still gets its
    // answer after the control has been released.
    void simple(const std::string& call, SuccessBlock ok, FailureBlock fail) {
        const auto label = device_->label(call + " " + session_);
        device_->model_.logCall(label);
        device_->model_.await(label, [ok = std::move(ok), fail = std::move(fail)](bool success) {
            if (success) {
                if (ok) ok();
            } else if (fail) {
                fail(modelRefusal());
            }
        });
    }
    // Takes a pointer to the device's member instead of its value, so the read can wait until the
    // answer runs. If the position is 10 when asked and 12 when the answer runs, the block gets
    // 12.
    void value(const std::string& call, double SimulatedConnectableDevice::*reported, std::function<void(double)> ok,
               FailureBlock fail) {
        const auto label = device_->label(call + " " + session_);
        device_->model_.logCall(label);
        // Unlike in simple(), the answer depends on the control still existing: once it is gone,
        // even a successful completion ends in the failure block.
        std::weak_ptr<SimulatedMediaControl> weak = shared_from_this();
        device_->model_.await(label, [weak, reported, ok = std::move(ok), fail = std::move(fail)](bool success) {
            auto self = weak.lock();
            if (success && self) {
                // What the device says when it answers, not when it was asked.
                if (ok) ok((*self->device_).*reported);
            } else if (fail) {
                fail(modelRefusal());
            }
        });
    }

    std::shared_ptr<SimulatedConnectableDevice> device_;
    std::string session_;
};

// ---- Simulated devices

SimulatedConnectableDevice::SimulatedConnectableDevice(CastingDeviceModel& model, std::string id,
                                                       std::string friendlyName, std::string modelName,
                                                       std::vector<std::string> services,
                                                       std::set<std::string> capabilities)
    : model_(model),
      id_(std::move(id)),
      friendlyName_(std::move(friendlyName)),
      modelName_(std::move(modelName)),
      services_(std::move(services)),
      capabilities_(std::move(capabilities)) {}

std::string SimulatedConnectableDevice::connectedServiceNames() const {
    std::string out;
    // The parentheses matter, since + binds tighter than ?: and the separator would otherwise
    // swallow the rest. Services A and B give "A, B"; no services give the empty text.
    for (const auto& s : services_) out += (out.empty() ? "" : ", ") + s;
    return out;
}

void SimulatedConnectableDevice::connect() {
    const auto label = this->label("connect");
    model_.logCall(label);
    // Held weakly, so a waiting connect does not keep the device alive. If the device is gone when
    // the answer runs, no delegate is told.
    std::weak_ptr<ConnectableDevice> weak = shared_from_this();
    model_.await(label, [weak](bool success) {
        auto self = std::static_pointer_cast<SimulatedConnectableDevice>(weak.lock());
        if (!self) return;
        // The connected state changes when the answer runs, not when connect() is called, and is
        // set before the delegate hears of it, so a delegate that asks sees the new state.
        self->connected_ = success;
        if (success) {
            if (auto d = self->delegate()) d->connectableDeviceReady(self);
        } else if (auto d = self->delegate()) {
            d->connectableDeviceDisconnected(self, modelRefusal());
        }
    });
}

// Needs no complete(): the state changes and the delegate is notified before this returns. The
// null error marks a disconnect that was asked for, where dropConnection() passes an error.
void SimulatedConnectableDevice::disconnect() {
    model_.logCall(label("disconnect"));
    connected_ = false;
    volumeSubscribers_.clear();
    notifyDisconnected(nullptr);
}

void SimulatedConnectableDevice::dropConnection() {
    connected_ = false;
    notifyDisconnected(Error::withDescription(kConnectSDKErrorDomain, 2, "The connection was lost."));
}

MediaPlayerPtr SimulatedConnectableDevice::mediaPlayer() {
    // The device is its own media player and volume control, so the returned pointer shares
    // ownership of the device, and calls on it land in the same log and pending list.
    return std::static_pointer_cast<SimulatedConnectableDevice>(shared_from_this());
}

VolumeControlPtr SimulatedConnectableDevice::volumeControl() {
    return std::static_pointer_cast<SimulatedConnectableDevice>(shared_from_this());
}

void SimulatedConnectableDevice::launch(const std::string& call, const MediaInfoPtr& media, LaunchSession::Type type,
                                        LaunchBlock ok, FailureBlock fail) {
    // Recorded before any answer, so refused launches and null media are in this list as well.
    media_.push_back(media);
    const auto label = this->label(call + " " + (media && media->url() ? media->url()->absoluteString() : "") + " " +
                                   (media ? media->mimeType() : ""));
    model_.logCall(label);
    // The number is taken when the launch is asked for, not when it is answered. Two launches get
    // session-1 and session-2 even if the second is completed first, and a refused launch uses up
    // its number.
    const auto session = format("session-%ld", ++nextSession_);
    auto self = std::static_pointer_cast<SimulatedConnectableDevice>(shared_from_this());
    // Captures the device strongly, since the media control made on success needs it. A waiting
    // launch therefore keeps the device alive until it is answered or the model is reset.
    model_.await(label, [self, session, type, ok = std::move(ok), fail = std::move(fail)](bool success) {
        if (!success) {
            if (fail) fail(modelRefusal());
            return;
        }
        if (ok)
            ok(std::make_shared<LaunchSession>(session, type), std::make_shared<SimulatedMediaControl>(self, session));
    });
}

void SimulatedConnectableDevice::displayImage(const MediaInfoPtr& media, LaunchBlock ok, FailureBlock fail) {
    launch("displayImage", media, LaunchSession::Type::Image, std::move(ok), std::move(fail));
}

void SimulatedConnectableDevice::playMedia(const MediaInfoPtr& media, bool shouldLoop, LaunchBlock ok,
                                           FailureBlock fail) {
    launch(shouldLoop ? "playMedia(loop)" : "playMedia", media, LaunchSession::Type::Media, std::move(ok),
           std::move(fail));
}

void SimulatedConnectableDevice::closeMedia(const LaunchSessionPtr& session, SuccessBlock ok, FailureBlock fail) {
    // A null session is accepted and shows up in the label as "(none)".
    const auto label = this->label("closeMedia " + (session ? session->sessionID() : std::string("(none)")));
    model_.logCall(label);
    model_.await(label, [ok = std::move(ok), fail = std::move(fail)](bool success) {
        if (success) {
            if (ok) ok();
        } else if (fail) {
            fail(modelRefusal());
        }
    });
}

void SimulatedConnectableDevice::setVolume(double volume, SuccessBlock ok, FailureBlock fail) {
    // The label rounds to two decimals, so 0.256 is logged as 0.26. The volume is not stored and
    // subscribers are not told; reportVolume() does that separately.
    const auto label = this->label(format("setVolume %.2f", volume));
    model_.logCall(label);
    model_.await(label, [ok = std::move(ok), fail = std::move(fail)](bool success) {
        if (success) {
            if (ok) ok();
        } else if (fail) {
            fail(modelRefusal());
        }
    });
}

void SimulatedConnectableDevice::getVolume(std::function<void(double)> ok, FailureBlock fail) {
    const auto label = this->label("getVolume");
    model_.logCall(label);
    model_.await(label, [ok = std::move(ok), fail = std::move(fail)](bool success) {
        if (success) {
            // A fixed answer, whatever setVolume() was given before.
            if (ok) ok(0.5);
        } else if (fail) {
            fail(modelRefusal());
        }
    });
}

ServiceSubscriptionPtr SimulatedConnectableDevice::subscribeVolume(std::function<void(double)> ok, FailureBlock) {
    model_.logCall(label("subscribeVolume"));
    const long id = ++nextSubscriber_;
    volumeSubscribers_.emplace_back(id, std::move(ok));
    std::weak_ptr<ConnectableDevice> weak = shared_from_this();
    return std::make_shared<ServiceSubscription>([weak, id] {
        if (auto d = std::static_pointer_cast<SimulatedConnectableDevice>(weak.lock()))
            std::erase_if(d->volumeSubscribers_, [id](const auto& s) { return s.first == id; });
    });
}

void SimulatedConnectableDevice::reportVolume(double volume) {
    // Iterates over a copy because a subscriber may subscribe or unsubscribe from inside its
    // block, which would invalidate iterators into the member list. One removed during the round
    // is still called in that round. The other two report methods do the same.
    auto subscribers = volumeSubscribers_;
    for (const auto& [id, f] : subscribers)
        if (f) f(volume);
}

void SimulatedConnectableDevice::reportPlayState(MediaControlPlayState state) {
    auto subscribers = playStateSubscribers_;
    for (const auto& [id, f] : subscribers)
        if (f) f(state);
}

void SimulatedConnectableDevice::reportMediaInfo(const Dictionary& info) {
    auto subscribers = mediaInfoSubscribers_;
    for (const auto& [id, f] : subscribers)
        if (f) f(info);
}

std::size_t SimulatedConnectableDevice::volumeSubscriberCount() const {
    return volumeSubscribers_.size();
}

std::size_t SimulatedConnectableDevice::playStateSubscriberCount() const {
    return playStateSubscribers_.size();
}

// ---- The model

class CastingDeviceModel::Source final : public DeviceDiscoverySource {
public:
    explicit Source(CastingDeviceModel& model) : model_(model) {}
    void startDiscovery(const std::set<std::string>& services,
                        const std::shared_ptr<DiscoveryManager>& manager) override {
        // Must be set before the loop below, since isVisible() compares against these services.
        model_.services_ = services;
        model_.manager_ = manager;
        model_.discovering_ = true;
        std::vector<ConnectableDevicePtr> found;
        for (const auto& d : model_.devices_)
            if (model_.isVisible(*d)) found.push_back(d);
        // Cast receivers live in their own model and are not in devices_, so they are added here,
        // when a search for the cast service starts.
        if (services.count(kCastService))
            for (const auto& d : model_.castReceiverDevices()) found.push_back(d);
        std::weak_ptr<DiscoveryManager> weak = manager;
        for (const auto& d : found)
            model_.post([weak, d] {
                // Runs later from the run loop, when the manager may be gone or its search
                // stopped; in both cases the device is not announced.
                if (auto m = weak.lock(); m && m->isDiscovering()) m->deviceFound(d);
            });
    }
    void stopDiscovery() override { model_.discovering_ = false; }

private:
    CastingDeviceModel& model_;
};

CastingDeviceModel& CastingDeviceModel::shared() {
    static CastingDeviceModel model;
    return model;
}

std::shared_ptr<DeviceDiscoverySource> CastingDeviceModel::discoverySource() {
    // Each call makes a new source, but all sources write to the same model state, so the services
    // and manager of the latest start replace the earlier ones.
    return std::make_shared<Source>(*this);
}

std::set<std::string> CastingDeviceModel::fullCapabilities() {
    // Leaves out kMediaControlMetadataSubscribe, the capability that offersMediaInfoSubscription()
    // asks for, so a device meant to offer it needs it added to this set.
    return {kMediaPlayerDisplayImage, kMediaPlayerPlayVideo, kMediaPlayerPlayAudio,  kMediaPlayerClose,
            kMediaControlPlay,        kMediaControlPause,    kMediaControlStop,      kMediaControlSeek,
            kMediaControlFastForward, kMediaControlRewind,   kMediaControlPlayState, kMediaControlPlayStateSubscribe,
            kMediaControlPosition,    kMediaControlDuration, kVolumeControlSet,      kVolumeControlGet,
            kVolumeControlSubscribe};
}

// One service in common is enough: a device with A and B is visible to a search for B. A device
// without services is never visible.
bool CastingDeviceModel::isVisible(const SimulatedConnectableDevice& device) const {
    for (const auto& s : device.services())
        if (services_.count(s)) return true;
    return false;
}

std::vector<ConnectableDevicePtr> CastingDeviceModel::castReceiverDevices() {
    std::vector<ConnectableDevicePtr> out;
    for (const auto& receiver : CastReceiverModel::shared().receivers()) {
        const auto& cast = receiver->device();
        const auto id = "cast-" + cast->deviceID();
        // Looks for the device made in an earlier search, so a receiver keeps the same device
        // object, with its connection and subscribers, until reset().
        auto it = std::find_if(castDevices_.begin(), castDevices_.end(),
                               [&](const ConnectableDevicePtr& d) { return d->deviceID() == id; });
        if (it == castDevices_.end()) {
            castDevices_.push_back(std::make_shared<SimulatedConnectableDevice>(
                *this, id, cast->friendlyName(), cast->modelName(), std::vector<std::string>{kCastService},
                std::set<std::string>{kMediaPlayerDisplayImage, kMediaPlayerPlayVideo, kMediaPlayerPlayAudio}));
            // push_back may move the storage and leave the old iterator dangling, so it is pointed
            // at the new last element again.
            it = castDevices_.end() - 1;
        }
        out.push_back(*it);
    }
    return out;
}

SimulatedConnectableDevicePtr CastingDeviceModel::addDevice(std::string friendlyName, std::string modelName,
                                                            std::vector<std::string> services,
                                                            std::set<std::string> capabilities) {
    // Ids count up from device-0001. reset() leaves the counter alone, so ids are not reused
    // afterwards.
    auto device = std::make_shared<SimulatedConnectableDevice>(*this, format("device-%04ld", ++nextDevice_),
                                                               std::move(friendlyName), std::move(modelName),
                                                               std::move(services), std::move(capabilities));
    devices_.push_back(device);
    if (discovering_ && isVisible(*device)) {
        auto weak = manager_;
        post([weak, device] {
            if (auto m = weak.lock(); m && m->isDiscovering()) m->deviceFound(device);
        });
    }
    return device;
}

// During discovery the loss is posted without asking isVisible(), so the manager may hear of a
// device it was never told about. The block holds the device, which keeps it alive until the
// manager has been told.
void CastingDeviceModel::removeDevice(const SimulatedConnectableDevicePtr& device) {
    std::erase(devices_, device);
    if (!discovering_) return;
    auto weak = manager_;
    post([weak, device] {
        if (auto m = weak.lock()) m->deviceLost(device);
    });
}

void CastingDeviceModel::updateDevice(const SimulatedConnectableDevicePtr& device) {
    if (!discovering_) return;
    auto weak = manager_;
    post([weak, device] {
        if (auto m = weak.lock()) m->deviceUpdated(device);
    });
}

// Does not depend on discovery running: the last manager that started a search is told, if it
// still exists. The discovering flag stays as it was.
void CastingDeviceModel::failDiscovery() {
    auto weak = manager_;
    post([weak] {
        if (auto m = weak.lock())
            m->discoveryFailed(Error::withDescription(kConnectSDKErrorDomain, 3, "Discovery failed."));
    });
}

std::vector<std::string> CastingDeviceModel::pendingCalls() const {
    std::vector<std::string> out;
    for (const auto& p : pending_) out.push_back(p.label);
    return out;
}

void CastingDeviceModel::await(std::string label, std::function<void(bool)> answer) {
    pending_.push_back(Pending{std::move(label), std::move(answer)});
}

// Answers the oldest waiting call whose label starts with the prefix, and returns false when none
// does. An empty prefix matches the oldest call of all. If two waiting calls match, the first
// complete() takes the older and the next one the newer.
bool CastingDeviceModel::complete(const std::string& prefix, bool success) {
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Pending& p) { return p.label.compare(0, prefix.size(), prefix) == 0; });
    if (it == pending_.end()) return false;
    // The answer is moved out first because erase() destroys the entry. As the entry leaves the
    // list now and the answer runs from the run loop, the caller gets control back before any
    // block is called.
    auto answer = std::move(it->answer);
    pending_.erase(it);
    post([answer = std::move(answer), success] {
        if (answer) answer(success);
    });
    return true;
}

void CastingDeviceModel::post(std::function<void()> block) {
    // The generation is captured at posting and compared when the block runs: one posted in
    // generation 3 is skipped if reset() has since made it 4. The block also uses the model
    // itself, so the model must outlive it.
    const long generation = generation_;
    RunLoop::main().perform([this, generation, block = std::move(block)] {
        if (generation == generation_) block();
    });
}

void CastingDeviceModel::reset() {
    // Silences the blocks already posted, which cannot be taken back from the run loop. Calls
    // still waiting are dropped below with neither their success nor their failure block run.
    ++generation_;
    devices_.clear();
    castDevices_.clear();
    log_.clear();
    pending_.clear();
    services_.clear();
    manager_.reset();
    discovering_ = false;
}

}  // namespace pf
