#include "app/netmanager/VLNetManager.h"

#include <mutex>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManagerContentRequests.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/webservice/VLGetFolderContentsAPI.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWakeUpPingUtility.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/SystemLog.h"

namespace {

// Re-entrant: set-up itself asks for the instance.
std::recursive_mutex& creationMutex() {
    static std::recursive_mutex m;
    return m;
}
std::shared_ptr<VLNetManager>& netManagerInstanceSlot() {
    static std::shared_ptr<VLNetManager> s;
    return s;
}
std::function<void()>& creationHook() {
    static std::function<void()> h;
    return h;
}
std::function<std::shared_ptr<VLMovieProxy>()>& proxyFactory() {
    static std::function<std::shared_ptr<VLMovieProxy>()> f;
    return f;
}

std::size_t index(VLNetManager::Family family) {
    return static_cast<std::size_t>(family);
}

}  // namespace

VLNetManager::VLNetManager(int) {}

VLNetManager::~VLNetManager() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    pf::PhotoLibrary::unregisterChangeObserver(this);
    if (fileOperationAPI_) fileOperationAPI_->setDelegate({});
}

std::shared_ptr<VLNetManager> VLNetManager::sharedInstance() {
    std::lock_guard lock(creationMutex());
    if (!netManagerInstanceSlot()) {
        auto made = std::make_shared<VLNetManager>(0);
        // Stored before set-up, so that set-up's own calls get this instance.
        netManagerInstanceSlot() = made;
        made->init();
    }
    return netManagerInstanceSlot();
}

void VLNetManager::resetSharedInstance() {
    std::lock_guard lock(creationMutex());
    netManagerInstanceSlot().reset();
}

void VLNetManager::setCreationHook(std::function<void()> hook) {
    std::lock_guard lock(creationMutex());
    creationHook() = std::move(hook);
}

void VLNetManager::init() {
    picturesQueue = pf::OperationQueue::create();
    picturesQueue->setMaxConcurrentOperationCount(1);
    autouploadFileCreationOperationQueue = pf::OperationQueue::create();
    autouploadFileCreationOperationQueue->setMaxConcurrentOperationCount(1);
    numberOfFailedUploads = 0;
    initialiseAndPopulatePHAssetsFromCameraRoll();
    pf::PhotoLibrary::registerChangeObserver(shared_from_this());
    pf::NotificationCenter::defaultCenter()->addObserver(shared_from_this(), &VLNetManager::contextWillSave,
                                                         kVLPersistentFetchItemsWillDeleteNotification);
    if (creationHook()) creationHook()();
}

namespace {

// The folder a new folder is made in, as the alert catalogue reads it.
class NetManagerAlertFacts : public VLAlertNetManagerFacts {
public:
    explicit NetManagerAlertFacts(std::weak_ptr<VLNetManager> manager) : manager_(std::move(manager)) {}
    std::vector<std::string> pathForCurrentFolderOnZRV() const override {
        auto m = manager_.lock();
        return m ? m->pathForCurrentFolderOnZRV : std::vector<std::string>{};
    }

private:
    std::weak_ptr<VLNetManager> manager_;
};

}  // namespace

void VLNetManager::installServices() {
    VLAlertNetManagerFactsProvider::setCurrent(std::make_shared<NetManagerAlertFacts>(shared_from_this()));
    VLWebServiceNetManagerProvider::setCurrent(shared_from_this());
    VLNetworkManagerStateProvider::setCurrent(shared_from_this());
    VLFileOperationRecordsProvider::setCurrent(shared_from_this());
    VLContentRequestsProvider::setCurrent(std::make_shared<VLNetManagerContentRequests>(shared_from_this()));
}

std::shared_ptr<VLBaseWebServiceAPI> VLNetManager::api(Family family) const {
    return families_[index(family)];
}

void VLNetManager::setAPI(Family family, std::shared_ptr<VLBaseWebServiceAPI> api) {
    families_[index(family)] = std::move(api);
}

std::shared_ptr<VLPingAPI> VLNetManager::pingAPI() const {
    return std::static_pointer_cast<VLPingAPI>(api(Family::ping));
}

std::shared_ptr<VLWakeUpPingUtility> VLNetManager::wakeUpPingUtility() const {
    return std::static_pointer_cast<VLWakeUpPingUtility>(api(Family::wakeUpPing));
}

void VLNetManager::detachAndDrop(Family family) {
    if (const auto& object = families_[index(family)]) object->setDelegate({});
    families_[index(family)].reset();
}

void VLNetManager::cancelFamily(Family family) {
    std::shared_ptr<VLBaseWebServiceAPI> object = families_[index(family)];
    if (!object) return;
    object->setDelegate({});
    object->cancel();
    families_[index(family)].reset();
}

void VLNetManager::cancelVideoRequestForContentType(unsigned long long contentType) {
    if (const auto& o = api(Family::getVideos); o && o->contentType() == contentType) cancelGetVideos();
}

void VLNetManager::cancelPhotoRequestForContentType(unsigned long long contentType) {
    if (const auto& o = api(Family::getPhotos); o && o->contentType() == contentType) cancelGetPhotos();
}

void VLNetManager::cancelDocumentForContentType(unsigned long long contentType) {
    if (const auto& o = api(Family::getDocuments); o && o->contentType() == contentType) cancelDocuments();
}

void VLNetManager::cancelFolderContentsForFolder(const std::optional<std::string>& folder) {
    if (!folder) return;
    const auto listing = std::dynamic_pointer_cast<VLGetFolderContentsAPI>(api(Family::getFolderContents));
    if (listing && listing->currentFolder() == *folder) cancelGetFolderContents();
}

bool VLNetManager::isCancelledByCancelAllButPing(Family family) {
    switch (family) {
        case Family::ping:
        case Family::wakeUpPing:
        case Family::pelloranContents:
        case Family::getAlbums:
        case Family::getPartitions:
        case Family::fileOperation:
        case Family::advancedScreen:
        case Family::databaseRebuild:
            return false;
        default:
            return true;
    }
}

void VLNetManager::cancelAllButPing() {
    // The objects stay in their slots until the family's next operation replaces them.
    for (int i = 0; i < kFamilyCount; ++i) {
        const auto family = static_cast<Family>(i);
        if (isCancelledByCancelAllButPing(family) && families_[i]) families_[i]->cancel();
    }
}

void VLNetManager::stopNetworkActivity() {
    const std::shared_ptr<VLConnectionDeviceWork> work = VLNeighbour<VLConnectionDeviceWork>();
    work->cancelFileOperationsAndProgressWithoutRemovingDBEntry();
    work->cancelAllItemsAndSuspend(true);
    work->cancelAllImageItemsAndSuspend(true);
    cancelAllButPing();
    if (const std::shared_ptr<VLPingAPI> ping = pingAPI()) ping->cancelAndReportSilently(true);
    if (movieProxyManager_ && movieProxyManager_->isWorking())
        movieProxyManager_->prepareForBackgroundAndWaitUntilDone(true);
}

void VLNetManager::cancelCacheOperations() {
    if (cacheFileOperationQueue) cacheFileOperationQueue->cancelAllOperations();
}

void VLNetManager::cancelDelayed(const std::string& selector) {
    pf::RunLoop::main().cancelPreviousPerformRequests(this, selector, pf::Value());
    pending_.erase(selector);
}

void VLNetManager::cancelPing() {
    cancelDelayed("ping");
    if (const std::shared_ptr<VLPingAPI> ping = pingAPI()) {
        ping->cancel();
        ping->setDelegate({});
    }
    setAPI(Family::ping, nullptr);
}

void VLNetManager::cancelWakeUpPing() {
    cancelDelayed("ping");
    cancelDelayed("wakeUpPing");
    if (const std::shared_ptr<VLWakeUpPingUtility> wake = wakeUpPingUtility()) {
        wake->cancel();
        wake->setDelegate({});
    }
    setAPI(Family::wakeUpPing, nullptr);
}

void VLNetManager::pingAsync(bool async) {
    const auto connection = VLPelloranConnectionManager::sharedInstance();
    if (!connection->wifiUP()) return;
    if (pingAPI()) cancelPing();
    if (movieProxyManager_ && movieProxyManager_->isWorking()) {
        pf::SystemLog::log(pf::LogLevel::info, "Not starting new ping because movie is playing with DownloadAndPlay");
        return;
    }
    // Wi-Fi was checked above, so the platform's fallback of a failed result
    // for Wi-Fi gone meanwhile cannot happen here.
    cancelDelayed("ping");
    std::shared_ptr<VLPingAPI> ping = VLPingAPI::create();
    setAPI(Family::ping, ping);
    ping->setDelegate(std::static_pointer_cast<VLPingAPIDelegate>(connection));
    ping->startPingRequestAsync(async);
}

void VLNetManager::wakeUpPingAsync(bool async) {
    const auto connection = VLPelloranConnectionManager::sharedInstance();
    if (!connection->wifiUP() && !connection->dataPlanUP()) return;
    cancelWakeUpPing();
    std::shared_ptr<VLWakeUpPingUtility> wake = VLWakeUpPingUtility::create();
    setAPI(Family::wakeUpPing, wake);
    wake->setDelegate(std::static_pointer_cast<VLWakeUpPingUtilityDelegate>(connection));
    wake->startWakeUPAsync(async);
}

void VLNetManager::performAfterDelay(const std::string& selector, double delay) {
    const long id = ++nextDelayedCall_;
    pending_[selector].insert(id);
    std::weak_ptr<VLNetManager> weak = weak_from_this();
    pf::RunLoop::main().after(delay, this, selector, pf::Value(), [weak, selector, id] {
        const std::shared_ptr<VLNetManager> self = weak.lock();
        if (!self) return;
        self->pending_[selector].erase(id);
        if (selector == "ping") {
            self->ping();
        } else if (selector == "wakeUpPing") {
            self->wakeUpPing();
        }
    });
}

std::size_t VLNetManager::pendingDelayedCalls(const std::string& selector) const {
    auto it = pending_.find(selector);
    return it == pending_.end() ? 0 : it->second.size();
}

std::shared_ptr<VLMovieProxy> VLNetManager::getProxyManagerOrCreate(bool create) {
    if (create && !movieProxyManager_) {
        std::function<std::shared_ptr<VLMovieProxy>()> factory;
        {
            std::lock_guard lock(creationMutex());
            factory = proxyFactory();
        }
        if (factory) movieProxyManager_ = factory();
    }
    return movieProxyManager_;
}

void VLNetManager::setProxyManagerFactory(std::function<std::shared_ptr<VLMovieProxy>()> factory) {
    std::lock_guard lock(creationMutex());
    proxyFactory() = std::move(factory);
}

long VLNetManager::getProcessingStatus(long status) {
    return status >= 0 && status <= 3 ? status + 1 : 0;
}

std::shared_ptr<VLBaseWebServiceAPI> VLNetManager::keepIfNeeded(const std::shared_ptr<VLBaseWebServiceAPI>& made,
                                                                std::optional<Family> family) {
    made->setDelegate(std::static_pointer_cast<VLWebServiceDelegate>(shared_from_this()));
    if (!family) return made;
    if (const auto& running = families_[index(*family)]) return running;
    families_[index(*family)] = made;
    return made;
}
