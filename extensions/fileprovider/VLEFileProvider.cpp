#include "extensions/fileprovider/VLEFileProvider.h"

#include <cstdio>

#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteDeviceConnection.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/FileCoordinator.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/SystemLog.h"

VLEFileProvider::VLEFileProvider() : reportQueue_(pf::DispatchQueue::create("VLEFileProvider.reports")) {}

VLEFileProvider::~VLEFileProvider() = default;

std::shared_ptr<VLEFileProvider> VLEFileProvider::create() {
    std::shared_ptr<VLEFileProvider> provider(new VLEFileProvider());
    provider->fileOperationUtils()->createStorageFolder();
    // Changes an earlier process could not upload are tried again at launch,
    // and whenever the network comes back.
    provider->retryPendingUploadsInBackground();
    provider->retryPendingUploadsWhenReachable();
    return provider;
}

std::shared_ptr<VLEFileOperationUtils> VLEFileProvider::fileOperationUtils() {
    std::lock_guard lock(mutex_);
    if (!fileOperationUtils_) {
        fileOperationUtils_ = VLEFileOperationUtils::create(providerIdentifier());
        fileOperationUtils_->setStorageURL(documentStorageURL());
    }
    return fileOperationUtils_;
}

std::shared_ptr<VLEZRVOperationPerformer> VLEFileProvider::operationPerformer() {
    auto utils = fileOperationUtils();
    std::lock_guard lock(mutex_);
    if (!operationPerformer_) {
        operationPerformer_ = VLEZRVOperationPerformer::create();
        operationPerformer_->utiUtility = std::make_shared<VLEUTIUtilities>();
        operationPerformer_->fileOperationUtility = utils;
        // Upload reports come on a queue of the provider's, never main, which a change may be blocking.
        operationPerformer_->uploadReportQueue = reportQueue_;
    }
    return operationPerformer_;
}

std::shared_ptr<pf::AnalyticsTracker> VLEFileProvider::tracker() const {
    std::lock_guard lock(mutex_);
    return tracker_;
}

std::shared_ptr<PNXERemoteConnection> VLEFileProvider::remoteConnection() const {
    std::lock_guard lock(mutex_);
    return remoteConnection_;
}

std::shared_ptr<PNXERemoteDeviceConnection> VLEFileProvider::remoteDeviceConnection() const {
    std::lock_guard lock(mutex_);
    return remoteDeviceConnection_;
}

void VLEFileProvider::beginWork() {
    std::lock_guard lock(mutex_);
    ++activeWork_;
}

void VLEFileProvider::endWork() {
    std::lock_guard lock(mutex_);
    if (--activeWork_ == 0) workEnded_.notify_all();
}

void VLEFileProvider::extensionWillEnd() {
    {
        // An upload cut off here would stay pending; one that ends is not sent twice.
        std::unique_lock lock(mutex_);
        workEnded_.wait_for(lock, std::chrono::duration<double>(changeWaitLimit()),
                            [this] { return activeWork_ == 0; });
    }
    std::shared_ptr<PNXERemoteConnection> connection;
    std::shared_ptr<PNXERemoteDeviceConnection> device;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(remoteConnection_);
        device = std::move(remoteDeviceConnection_);
    }
    device.reset();  // closes the tunnel before the library stops
    if (connection) connection->disconnect();
}

pf::Dictionary VLEFileProvider::operationInfoForFileAtURL(const pf::URL& url) {
    const auto identifier = persistentIdentifierForItemAtURL(url);
    const pf::Dictionary parsed =
        identifier ? fileOperationUtils()->zrvContentInfoForPersistentIdentifier(*identifier) : pf::Dictionary{};
    if (!parsed[kVLEContentInfoSuccessKey].boolValue()) return {{kVLEContentInfoSuccessKey, false}};
    const std::optional<std::string> deviceID = parsed[kVLEContentInfoDeviceKey].isString()
                                                    ? std::optional(*parsed[kVLEContentInfoDeviceKey].string())
                                                    : std::nullopt;
    pf::Dictionary info = deviceInfoForDeviceId(deviceID).value_or(pf::Dictionary{});
    const pf::Dictionary credentials = vorrelAuthenticationData();
    info.set(kVLEContentInfoSuccessKey, true);
    if (parsed.contains(kVLEContentInfoFolderPathKey))
        info.set(kVLEContentInfoFolderPathKey, parsed[kVLEContentInfoFolderPathKey]);
    if (deviceID) info.set(kVLEContentInfoDeviceKey, *deviceID);
    if (credentials.contains("password")) info.set(kVLEDeviceInfoDictionaryVorrelPassword, credentials["password"]);
    if (credentials.contains("name")) info.set(kVLEDeviceInfoDictionaryVorrelUserKey, credentials["name"]);
    return info;
}

void VLEFileProvider::providePlaceholderAtURL(const pf::URLPtr& url, Completion completion) {
    // Beside the item, so same-named items of two folders keep a placeholder each.
    const pf::URLPtr placeholder = placeholderURLForURL(*url);
    long long size = 0;
    if (auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(url->path())) {
        if (const pf::Value* s = attributes->find(pf::kFileSize)) size = s->integerValue();
    }
    const pf::Dictionary metadata{
        {pf::kURLFileSizeKey, size}, {pf::kURLNameKey, url->lastPathComponent()}, {pf::kURLPathKey, url->path()}};
    pf::ErrorPtr error;
    if (!placeholder)
        error = pf::Error::create(pf::kExtensionErrorDomain, pf::kExtensionErrorBadArguments);
    else
        writePlaceholderAtURL(*placeholder, metadata, &error);
    if (completion) completion(error);
}

void VLEFileProvider::startProvidingItemAtURL(const pf::URLPtr& url, Completion completion) {
    if (pf::FileManager::defaultManager()->fileExistsAtPath(url->path())) {
        // A change the device does not have yet goes again now.
        if (isPendingUploadPath(url->path())) retryPendingUploadsInBackground();
        if (completion) completion(nullptr);
        return;
    }
    auto provider = self();
    pf::DispatchQueue::global().async([provider, url, completion = std::move(completion)] {
        const pf::ErrorPtr error = provider->provideItem(url);
        if (completion) completion(error);
    });
}

pf::ErrorPtr VLEFileProvider::provideItem(const pf::URLPtr& url) {
    const pf::Dictionary info = operationInfoForFileAtURL(*url);
    std::unique_lock<std::mutex> relayTurn(relayTurns_, std::defer_lock);
    const Reach reach = reachDevice(info, relayTurn);

    auto record = std::make_shared<VLEZRVAdvancedDownloadInfo>();
    record->setDeviceID(info[kVLEContentInfoDeviceKey].isString()
                            ? std::optional(*info[kVLEContentInfoDeviceKey].string())
                            : std::nullopt);
    // A device path from the root: the pass-through service's download form
    // ("download.psp?url=") takes nothing else, and a local device reads it the same.
    if (const std::string* folder = info[kVLEContentInfoFolderPathKey].string())
        record->setFilePath("/" + *folder + "/" + url->lastPathComponent());
    record->setDeviceAddress(reach.address);
    record->setUser(reach.user);
    record->setPassword(reach.password);

    struct Outcome {
        pf::DispatchSemaphore done{0};
        pf::ErrorPtr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto provider = self();
    // Past its limit the download stops and the opening fails with the time-out.
    operationPerformer()->completionDownloadTimeLimit = openWaitLimit();
    operationPerformer()->downloadItemWithInfo(
        record, [provider, outcome, url](const pf::URLPtr& location, const pf::ErrorPtr& error) {
            // The session's file exists only during this call.
            outcome->error = error ? error : provider->placeDownloadedFile(location, *url);
            outcome->done.signal();
        });
    outcome->done.wait();
    addPersistedZRVFilePath(url->path());
    disconnectRemoteConnection();
    return outcome->error;
}

pf::ErrorPtr VLEFileProvider::placeDownloadedFile(const pf::URLPtr& location, const pf::URL& item) {
    if (!location) return pf::Error::create(pf::kExtensionErrorDomain, pf::kExtensionErrorBadArguments);
    const auto manager = pf::FileManager::defaultManager();
    const std::string path = item.path();
    pf::ErrorPtr error;
    bool placed = false;
    const bool coordinated =
        fileOperationUtils()->fileCoordinator()->coordinateWritingItemAtURL(item, 0, &error, [&](const pf::URLPtr&) {
            manager->createDirectoryAtPath(pf::PosixFile::parentDirectory(path), true);
            // Into a sibling first, then over the item: a process killed
            // meanwhile leaves no part of a file at the item's place. The
            // session's file is moved when it is on the same file system.
            const std::string sibling = pf::PosixFile::temporarySibling(path);
            const bool staged = std::rename(location->path().c_str(), sibling.c_str()) == 0 ||
                                manager->copyItemAtPath(location->path(), sibling, &error);
            placed = staged && manager->replaceItemAtPath(path, sibling, &error);
            if (!placed) manager->removeItemAtPath(sibling);
        });
    if (!coordinated || !placed) {
        return error ? error : pf::Error::create(pf::kExtensionErrorDomain, pf::kExtensionErrorBadArguments);
    }
    return nullptr;
}

void VLEFileProvider::stopProvidingItemAtURL(const pf::URLPtr& url) {
    if (isPendingUploadPath(url->path())) {
        // The file holds a change the device does not have: kept, and tried again.
        retryPendingUploadsInBackground();
        return;
    }
    fileOperationUtils()->deleteFileAtURL(*url);
    providePlaceholderAtURL(url, nullptr);
}
