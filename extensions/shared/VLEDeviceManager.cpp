/*
 * Keeps the device an extension works with and carries out what follows from changing it. Setting
 * a device tells the key observers first, then runs the installed reaction or the default one,
 * which clears the folders or lists the new device's top level. The listing's answer is applied
 * only while its device is still current. One mutex guards the device, the reaction and the added
 * members, and is released before observers, reactions or members are called. Key lookups ask the
 * added members before the base class.
 */
#include "extensions/shared/VLEDeviceManager.h"

#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/CaptiveNetwork.h"

std::shared_ptr<VLEDeviceManager> VLEDeviceManager::sharedManager() {
    static const std::shared_ptr<VLEDeviceManager> manager = create();
    return manager;
}

std::shared_ptr<VLEDeviceManager> VLEDeviceManager::create() {
    // Made in two steps because `weak_from_this` is empty during construction: observers started
    // in the constructor could never reach the manager.
    auto made = std::make_shared<VLEDeviceManager>();
    made->startObserving();
    return made;
}

VLEDeviceManager::VLEDeviceManager() : reachabilityInternet_(Reachability::reachabilityForInternetConnection()) {
    operationPerformer_ = VLEZRVOperationPerformer::create();
    // Read once here, so the flag and the Wi-Fi information have values before the first
    // notification. Status 0, or no reachability object, counts as no internet.
    hasInternetConnection_ = reachabilityInternet_ && reachabilityInternet_->currentReachabilityStatus() != 0;
    ssidInformation_ = fetchSSIDInfo();
}

VLEDeviceManager::~VLEDeviceManager() {
    // Others may hold the reachability object through `reachabilityInternet`, so the notifier is
    // stopped explicitly and not left to the object's end.
    if (reachabilityInternet_) reachabilityInternet_->stopNotifier();
}

void VLEDeviceManager::startObserving() {
    // The notifier reports on the run loop of the thread that starts it: the
    // main one, where the manager is used, whichever thread made the manager.
    if (reachabilityInternet_) {
        if (pf::RunLoop::isMainThread())
            reachabilityInternet_->startNotifier();
        else
            pf::DispatchQueue::main().async([reachability = reachabilityInternet_] { reachability->startNotifier(); });
    }
    std::weak_ptr<VLEDeviceManager> weak = weak_from_this();
    reachabilityChangedObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLReachabilityChangedNotification, nullptr, [weak](const pf::Notification& notification) {
            if (auto self = weak.lock()) self->reachabilityChanged(notification);
        });
}

VLEZRVDevicePtr VLEDeviceManager::currentDevice() const {
    std::lock_guard lock(currentDeviceMutex_);
    return currentDevice_;
}

void VLEDeviceManager::setCurrentDevice(VLEZRVDevicePtr device) {
    VLEZRVDevicePtr old;
    // Both notices are sent without the lock, because an observer, or `valueForKey` on its behalf,
    // may call `currentDevice`, which takes the same non-recursive mutex and would deadlock.
    willChangeValueForKey(kVLEDeviceManagerCurrentDeviceKey);
    {
        std::lock_guard lock(currentDeviceMutex_);
        old = std::exchange(currentDevice_, device);
    }
    didChangeValueForKey(kVLEDeviceManagerCurrentDeviceKey);
    CurrentDeviceReaction reaction;
    {
        std::lock_guard lock(currentDeviceMutex_);
        // Copied out so that it runs unlocked and may itself read the device or replace the
        // reaction.
        reaction = reaction_;
    }
    if (reaction)
        reaction(*this, old, device);
    else
        listTopLevelOfNewDevice(*this, old, device);
}

void VLEDeviceManager::setCurrentDeviceReaction(CurrentDeviceReaction reaction) {
    std::lock_guard lock(currentDeviceMutex_);
    reaction_ = std::move(reaction);
}

void VLEDeviceManager::listTopLevelOfNewDevice(VLEDeviceManager& manager, const VLEZRVDevicePtr& old,
                                               const VLEZRVDevicePtr& device) {
    // From A to none clears everything at once; from A to A does nothing; from A to B leaves A's
    // folders in place until B's listing answers.
    if (!device) {
        manager.setUploadDestination(nullptr);
        manager.setRootPartition(nullptr);
        manager.setRootListingError(nullptr);
        return;
    }
    // Compares pointers, so a second object for the same physical device counts as a new one.
    if (device == old) return;
    VLEAPIVersionsManager::sharedInstance()->getAPIVersions();
    std::weak_ptr<VLEDeviceManager> weak = manager.weak_from_this();
    manager.operationPerformer()->fetchFolderHierarchyForItem(
        nullptr, device->zrvAuthenticationInfo(),
        [weak, device](const std::string&, const std::optional<VLEZRVOperationPerformer::Items>& items,
                       const pf::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self) return;
            // A listing of a device that is no longer the current one is stale:
            // it must not name the new device's partition.
            if (self->currentDevice() != device) return;
            std::shared_ptr<VLEFolderItem> root;
            // Only a top level of exactly one folder gives a root. With three entries and no
            // error, both the root and the error end up none; with neither items nor an error, an
            // error with code 0 is made so that the failure shows.
            if (!error && items && items->size() == 1) root = std::dynamic_pointer_cast<VLEFolderItem>(items->front());
            self->setRootPartition(root);
            self->setRootListingError(error ? error : (items ? nullptr : pf::Error::create(VLEListingErrorDomain, 0)));
            self->setUploadDestination(root);
            // Posted after root, error and destination are all set, so a receiver reads them from
            // the same listing. A failed listing posts it too.
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                kVLShareExtensionDeviceManagerRootPartitionChangeNotification);
        });
}

void VLEDeviceManager::reachabilityChanged(const pf::Notification& notification) {
    // The observer accepts notices from any sender, but only this manager's own object may change
    // the flag.
    if (reachabilityInternet_ && notification.object() == pf::ObjectPtr(reachabilityInternet_)) {
        if (reachabilityInternet_->currentReachabilityStatus() != 0) {
            hasInternetConnection_ = true;
            ssidInformation_ = fetchSSIDInfo();
        } else {
            // The last Wi-Fi information is kept while offline; it is read again when a connection
            // returns.
            hasInternetConnection_ = false;
        }
    }
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLExtensionNetworkReachabilityChangedNotification, nullptr,
        pf::Dictionary{{kVLExtensionInternetStatusKey, hasInternetConnection_}});
}

std::optional<pf::Dictionary> VLEDeviceManager::fetchSSIDInfo() {
    std::optional<pf::Dictionary> info;
    const std::optional<std::vector<std::string>> interfaces = pf::CaptiveNetwork::copySupportedInterfaces();
    if (!interfaces) return info;
    for (const std::string& name : *interfaces) {
        // Each answer overwrites the last. If the first interface gives an empty dictionary and
        // the second gives none, the result is none; in the reverse order it is the empty
        // dictionary.
        info = pf::CaptiveNetwork::copyCurrentNetworkInfo(name);
        if (info && !info->empty()) return info;
    }
    return info;
}

std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
VLEDeviceManager::fetchSharedDeviceListWithReachabilityCompletionBlock(RememberedDeviceBlock block) {
    // Stored before the checks start, so that even a quick answer finds its block.
    sharedDevicesReachabilityCompletionBlock_ = std::move(block);
    // Registered once. The observer looks up the stored block at each notice, so a later call only
    // swaps the block, and the earlier caller hears no more, even of checks it started.
    if (!reachabilityObserver_) {
        std::weak_ptr<VLEDeviceManager> weak = weak_from_this();
        reachabilityObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLZRVDeviceReachabilityStatusCheckFinishedNotification, nullptr,
            [weak](const pf::Notification& notification) {
                auto self = weak.lock();
                if (!self || !self->sharedDevicesReachabilityCompletionBlock_) return;
                // The block gets a null device when the notice's object is not a
                // `VLPelloranNetworkItem`.
                self->sharedDevicesReachabilityCompletionBlock_(
                    std::dynamic_pointer_cast<VLPelloranNetworkItem>(notification.object()));
            });
    }
    return VLPelloranNetworkItem::fetchSharedItemsSavedToPersistentStackAndCheckForReachability(true);
}

void VLEDeviceManager::setAddedMembers(std::shared_ptr<VLEDeviceManagerMembers> members) {
    std::lock_guard lock(currentDeviceMutex_);
    addedMembers_ = std::move(members);
}

std::shared_ptr<VLEDeviceManagerMembers> VLEDeviceManager::addedMembers() const {
    std::lock_guard lock(currentDeviceMutex_);
    return addedMembers_;
}

pf::Value VLEDeviceManager::valueForKey(const std::string& key) const {
    // Comes first, so added members cannot answer for the current device.
    if (key == kVLEDeviceManagerCurrentDeviceKey) return zrvDeviceValue(currentDevice());
    if (auto members = addedMembers()) {
        // An empty value is still an answer: signed out, "remoteConnection" ends here and does not
        // reach the base class.
        if (std::optional<pf::Value> value = members->valueForKey(key)) return *value;
    }
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> VLEDeviceManager::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    if (auto members = addedMembers()) {
        std::vector<std::string> paths = members->keyPathsForValuesAffectingValueForKey(key);
        // An empty list counts as no answer, and the base class decides.
        if (!paths.empty()) return paths;
    }
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}
