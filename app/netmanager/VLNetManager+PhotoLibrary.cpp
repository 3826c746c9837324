#include <algorithm>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLAutoUploadEvents.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"

namespace {

constexpr char kCameraRollName[] = "Camera Roll";
constexpr double kBackgroundUploadTimeout = 3600;

}  // namespace

void VLNetManager::initialiseAndPopulatePHAssetsFromCameraRoll() {
    auto collections = pf::AssetCollection::fetchAssetCollectionsWithType(
        pf::AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeSmartAlbumUserLibrary);
    if (collections.size() == 1) {
        pf::AssetFetchOptions options;
        options.sortDescriptors = {{"creationDate", true}};
        assetCollection = collections.front();
        assetsFetchResults = pf::AssetCollection::fetchAssetsInAssetCollection(assetCollection, options);
        if (!assetCollection->localizedTitle().empty()) currentAssetCollectionName = assetCollection->localizedTitle();
    }
    if (!currentAssetCollectionName) currentAssetCollectionName = kCameraRollName;
}

void VLNetManager::photoLibraryDidChange(const pf::PhotoLibraryChange& change) {
    if (auto events = VLAutoUploadEventsProvider::current()) events->photoLibraryDidChange(*this, change);
}

void VLNetManager::cancelAllAutoUploads() {
    if (auto events = VLAutoUploadEventsProvider::current()) events->cancelAllAutoUploads(*this);
}

void VLNetManager::didSendBodyData(pf::URLSession&, pf::URLSessionTask& task, std::int64_t sent, std::int64_t,
                                   std::int64_t) {
    if (auto events = VLAutoUploadEventsProvider::current()) events->taskSentBodyData(*this, task, sent);
}

void VLNetManager::didReceiveData(pf::URLSession&, pf::URLSessionTask& task, const pf::Data& data) {
    if (auto events = VLAutoUploadEventsProvider::current()) events->taskReceivedData(*this, task, data);
}

void VLNetManager::didCompleteWithError(pf::URLSession&, pf::URLSessionTask& task, const pf::ErrorPtr& error) {
    if (auto events = VLAutoUploadEventsProvider::current()) events->taskCompleted(*this, task, error);
}

void VLNetManager::didFinishEventsForBackgroundURLSession(pf::URLSession& session) {
    if (auto events = VLAutoUploadEventsProvider::current()) events->sessionFinishedEvents(*this, session);
}

void VLNetManager::contextWillSave(const pf::Notification&) {
    for (const auto& queue : {itemQueue, picturesQueue}) {
        if (!queue) continue;
        for (const auto& operation : queue->operations()) {
            auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
            if (!request) continue;
            request->setDownloadProgressDelegate(nullptr);
            request->setUploadProgressDelegate(nullptr);
            // The stored items are about to go; the request keeps running without them.
            if (const pf::Dictionary* info = request->userInfo().dictionary()) {
                pf::Dictionary copy = *info;
                copy.remove("item");
                request->setUserInfo(pf::Value(std::move(copy)));
            }
        }
    }
}

std::shared_ptr<pf::URLSession> VLNetManager::backgroundNSURLSession() {
    if (backgroundNSURLSession_) return backgroundNSURLSession_;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string version = pf::Device::currentDevice()->systemVersion();
    const bool since83 = pf::compare(version, "8.3", pf::NumericSearch) != pf::ComparisonResult::OrderedAscending;
    if (defaults->boolForKey(kUserDefaultsAutoUploadInProgress) && since83) {
        defaults->setBool(true, kUserDefaultsBAckgroundSessionNotInitialised);
        defaults->synchronize();
        return nullptr;
    }
    configuration = pf::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(
        pf::Bundle::mainBundle()->bundleIdentifier().value_or(""));
    configuration.HTTPMaximumConnectionsPerHost = 1;
    auto application = VLConnectionApplicationProvider::current();
    configuration.allowsCellularAccess = application && application->allowsCommunicationOverDataPlan();
    configuration.timeoutIntervalForResource = kBackgroundUploadTimeout;
    configuration.timeoutIntervalForRequest = kBackgroundUploadTimeout;
    backgroundNSURLSession_ = pf::URLSession::sessionWithConfiguration(configuration, shared_from_this(), nullptr);
    defaults->setBool(false, kUserDefaultsBAckgroundSessionNotInitialised);
    defaults->synchronize();
    return backgroundNSURLSession_;
}
