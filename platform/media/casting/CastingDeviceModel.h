#pragma once

// The in-memory network of TVs, renderers and players behind the discovery
// manager. Tests add scripted devices (names, model, services,
// capabilities), read the log of what each was asked and complete every
// pending call by hand, with success or failure: nothing a device does
// answers by itself. Completions and events run on the main run loop.
// Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/media/casting/ConnectableDevice.h"
#include "platform/media/casting/DiscoveryManager.h"

namespace pf {

class CastingDeviceModel;

class SimulatedConnectableDevice final : public ConnectableDevice, public MediaPlayer, public VolumeControl {
public:
    SimulatedConnectableDevice(CastingDeviceModel& model, std::string id, std::string friendlyName,
                               std::string modelName, std::vector<std::string> services,
                               std::set<std::string> capabilities);

    std::string deviceID() const override { return id_; }
    std::string friendlyName() const override { return friendlyName_; }
    std::string modelName() const override { return modelName_; }
    std::string connectedServiceNames() const override;
    std::set<std::string> capabilities() const override { return capabilities_; }
    const std::vector<std::string>& services() const { return services_; }
    void setFriendlyName(std::string name) { friendlyName_ = std::move(name); }

    void connect() override;
    void disconnect() override;
    bool isConnected() const override { return connected_; }
    MediaPlayerPtr mediaPlayer() override;
    VolumeControlPtr volumeControl() override;

    void displayImage(const MediaInfoPtr& media, LaunchBlock ok, FailureBlock fail) override;
    void playMedia(const MediaInfoPtr& media, bool shouldLoop, LaunchBlock ok, FailureBlock fail) override;
    void closeMedia(const LaunchSessionPtr& session, SuccessBlock ok, FailureBlock fail) override;

    void setVolume(double volume, SuccessBlock ok, FailureBlock fail) override;
    void getVolume(std::function<void(double)> ok, FailureBlock fail) override;
    ServiceSubscriptionPtr subscribeVolume(std::function<void(double)> ok, FailureBlock fail) override;

    // ---- For tests
    /// The media it was asked to show or play, oldest first.
    const std::vector<MediaInfoPtr>& mediaRequests() const { return media_; }
    /// The connection drops (the delegate hears of it with an error).
    void dropConnection();
    /// Reports the volume to its subscribers.
    void reportVolume(double volume);
    /// Reports a play state to the subscribers of its media controls.
    void reportPlayState(MediaControlPlayState state);
    std::size_t volumeSubscriberCount() const;
    std::size_t playStateSubscriberCount() const;
    /// Reports a description of the medium to the subscribers of its media controls.
    void reportMediaInfo(const Dictionary& info);
    std::size_t mediaInfoSubscriberCount() const { return mediaInfoSubscribers_.size(); }
    /// What its media controls answer when asked for the position or the duration.
    void setReportedPosition(double seconds) { reportedPosition_ = seconds; }
    void setReportedDuration(double seconds) { reportedDuration_ = seconds; }

private:
    friend class CastingDeviceModel;
    friend class SimulatedMediaControl;
    std::string label(const std::string& call) const { return friendlyName_ + ": " + call; }
    void launch(const std::string& call, const MediaInfoPtr& media, LaunchSession::Type type, LaunchBlock ok,
                FailureBlock fail);

    CastingDeviceModel& model_;
    std::string id_, friendlyName_, modelName_;
    std::vector<std::string> services_;
    std::set<std::string> capabilities_;
    bool connected_ = false;
    long nextSession_ = 0;
    std::vector<MediaInfoPtr> media_;
    std::vector<std::pair<long, std::function<void(double)>>> volumeSubscribers_;
    std::vector<std::pair<long, std::function<void(MediaControlPlayState)>>> playStateSubscribers_;
    std::vector<std::pair<long, std::function<void(const Dictionary&)>>> mediaInfoSubscribers_;
    double reportedPosition_ = 0;
    double reportedDuration_ = 0;
    long nextSubscriber_ = 0;
};
using SimulatedConnectableDevicePtr = std::shared_ptr<SimulatedConnectableDevice>;

class CastingDeviceModel {
public:
    static CastingDeviceModel& shared();

    /// A device on the network, found by every discovery that has one of its services registered.
    SimulatedConnectableDevicePtr addDevice(std::string friendlyName, std::string modelName,
                                            std::vector<std::string> services, std::set<std::string> capabilities);
    /// The three media capabilities and every control a TV has.
    static std::set<std::string> fullCapabilities();
    void removeDevice(const SimulatedConnectableDevicePtr& device);
    /// Tells a running discovery that the device changed.
    void updateDevice(const SimulatedConnectableDevicePtr& device);
    /// A running discovery fails.
    void failDiscovery();
    const std::vector<SimulatedConnectableDevicePtr>& devices() const { return devices_; }

    /// "<friendly name>: <call>" per call, oldest first.
    const std::vector<std::string>& callLog() const { return log_; }
    void clearLog() { log_.clear(); }
    /// The labels of the calls waiting for an answer, oldest first.
    std::vector<std::string> pendingCalls() const;
    std::size_t pendingCount() const { return pending_.size(); }
    /// Answers the oldest pending call whose label begins with `prefix`; NO when none.
    bool complete(const std::string& prefix, bool success);

    /// Back to an empty network; answers already posted do nothing.
    void reset();

    std::shared_ptr<DeviceDiscoverySource> discoverySource();

    // ---- For the devices
    void logCall(const std::string& label) { log_.push_back(label); }
    void await(std::string label, std::function<void(bool success)> answer);
    /// Runs `block` on the main run loop unless the model was reset meanwhile.
    void post(std::function<void()> block);

private:
    class Source;
    CastingDeviceModel() = default;
    bool isVisible(const SimulatedConnectableDevice& device) const;
    std::vector<ConnectableDevicePtr> castReceiverDevices();

    struct Pending {
        std::string label;
        std::function<void(bool)> answer;
    };
    std::vector<SimulatedConnectableDevicePtr> devices_;
    std::vector<ConnectableDevicePtr> castDevices_;
    std::vector<std::string> log_;
    std::vector<Pending> pending_;
    std::weak_ptr<DiscoveryManager> manager_;
    std::set<std::string> services_;
    bool discovering_ = false;
    long generation_ = 0;
    long nextDevice_ = 0;
};

}  // namespace pf
