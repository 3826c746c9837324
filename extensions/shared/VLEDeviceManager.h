#pragma once

// The one device manager of an extension process and the device the
// extension works with. The screens set the current device on the main
// thread; requests and transfers read it on whatever thread they run.
// Beside the device it keeps what every screen shares: the device's top
// folder and the upload destination, the phone's Wi-Fi information and
// internet status, the operation performer and the remembered devices.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "platform/foundation/Error.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"

class Reachability;
class VLEVorrelConnectivity;
class VLEZRVOperationPerformer;

/// The observable key of `currentDevice`.
inline constexpr char kVLEDeviceManagerCurrentDeviceKey[] = "currentDevice";

/// Members a build adds to the manager (the extensions' relay members;
/// Pelloran's build has none): the keys they answer for the manager and the
/// key paths those follow.
class VLEDeviceManagerMembers {
public:
    virtual ~VLEDeviceManagerMembers() = default;
    /// None for a key the members do not know.
    virtual std::optional<pf::Value> valueForKey(const std::string& key) const = 0;
    virtual std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string&) const { return {}; }
};

class VLEDeviceManager : public pf::Observable, public std::enable_shared_from_this<VLEDeviceManager> {
public:
    /// What happens when a new current device is set (old, new). The
    /// extensions' own reaction lists the device's top level; Pelloran
    /// installs its own in its place.
    using CurrentDeviceReaction =
        std::function<void(VLEDeviceManager& manager, const VLEZRVDevicePtr& old, const VLEZRVDevicePtr& device)>;
    using RememberedDeviceBlock = std::function<void(const std::shared_ptr<VLPelloranNetworkItem>& device)>;

    /// The process's manager, made on first use (once, whichever threads ask).
    static std::shared_ptr<VLEDeviceManager> sharedManager();
    /// A manager that observes what the shared one does (the shared one is made so).
    static std::shared_ptr<VLEDeviceManager> create();

    /// None until a screen picks a device.
    VLEZRVDevicePtr currentDevice() const;
    /// Tells observers of "currentDevice", with the old and the new device,
    /// then reacts to the change (main thread).
    void setCurrentDevice(VLEZRVDevicePtr device);

    /// Replaces the reaction to a new current device; empty restores the extensions' own.
    void setCurrentDeviceReaction(CurrentDeviceReaction reaction);
    /// The extensions' own reaction: a different device has its supported
    /// calls read and its top level listed; none clears the folders at once.
    static void listTopLevelOfNewDevice(VLEDeviceManager& manager, const VLEZRVDevicePtr& old,
                                        const VLEZRVDevicePtr& device);

    /// The single entry of the current device's top level, or none.
    std::shared_ptr<VLEFolderItem> rootPartition() const { return rootPartition_; }
    void setRootPartition(std::shared_ptr<VLEFolderItem> folder) { rootPartition_ = std::move(folder); }
    /// Why the latest top-level listing failed (none when it came): a screen
    /// that would list the same top level again tells the user at once instead.
    pf::ErrorPtr rootListingError() const { return rootListingError_; }
    void setRootListingError(pf::ErrorPtr error) { rootListingError_ = std::move(error); }
    /// Where uploads go: the root partition after each device change.
    std::shared_ptr<VLEFolderItem> uploadDestination() const { return uploadDestination_; }
    void setUploadDestination(std::shared_ptr<VLEFolderItem> folder) { uploadDestination_ = std::move(folder); }

    const std::optional<pf::Dictionary>& ssidInformation() const { return ssidInformation_; }
    bool hasInternetConnection() const { return hasInternetConnection_; }
    const std::shared_ptr<VLEZRVOperationPerformer>& operationPerformer() const { return operationPerformer_; }
    const std::shared_ptr<Reachability>& reachabilityInternet() const { return reachabilityInternet_; }
    /// The signed-in pass-through user's lister; none when not signed in.
    const std::shared_ptr<VLEVorrelConnectivity>& vorrelConnection() const { return vorrelConnection_; }
    void setVorrelConnection(std::shared_ptr<VLEVorrelConnectivity> lister) { vorrelConnection_ = std::move(lister); }

    /// The internet notifier's news; posts the extension's reachability
    /// notice after every one, from whichever notifier it came.
    void reachabilityChanged(const pf::Notification& notification);
    /// The first supported interface's non-empty network information, else the last answer.
    static std::optional<pf::Dictionary> fetchSSIDInfo();
    /// The remembered devices of the phone's network, each with a reachability
    /// check started; `block` (the latest one given) runs once per finished check.
    std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
    fetchSharedDeviceListWithReachabilityCompletionBlock(RememberedDeviceBlock block);

    /// Installs the added members (before anything observes their keys); none removes them.
    void setAddedMembers(std::shared_ptr<VLEDeviceManagerMembers> members);
    std::shared_ptr<VLEDeviceManagerMembers> addedMembers() const;

    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEDeviceManager"; }

    VLEDeviceManager();
    ~VLEDeviceManager() override;

private:
    /// The notifier and the observers, which hold the manager weakly.
    void startObserving();

    mutable std::mutex currentDeviceMutex_;
    VLEZRVDevicePtr currentDevice_;
    CurrentDeviceReaction reaction_;
    std::shared_ptr<VLEFolderItem> rootPartition_;
    pf::ErrorPtr rootListingError_;
    std::shared_ptr<VLEFolderItem> uploadDestination_;
    std::optional<pf::Dictionary> ssidInformation_;
    bool hasInternetConnection_ = false;
    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer_;
    std::shared_ptr<Reachability> reachabilityInternet_;
    std::shared_ptr<VLEVorrelConnectivity> vorrelConnection_;
    std::shared_ptr<pf::NotificationToken> reachabilityChangedObserver_;
    std::shared_ptr<pf::NotificationToken> reachabilityObserver_;
    RememberedDeviceBlock sharedDevicesReachabilityCompletionBlock_;
    std::shared_ptr<VLEDeviceManagerMembers> addedMembers_;  // guarded by currentDeviceMutex_
};
