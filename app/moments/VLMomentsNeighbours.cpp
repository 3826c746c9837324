#include "app/moments/VLMomentsNeighbours.h"

#include <mutex>

#include "app/casting/VLStreamingManager.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/search/VLFiltersProxy.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"

namespace {

std::mutex& momentsNeighboursMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLMomentsNeighbours>& momentsNeighboursSlot() {
    static std::shared_ptr<VLMomentsNeighbours> slot;
    return slot;
}

}  // namespace

std::shared_ptr<VLMomentsNeighbours> VLMomentsNeighboursCurrent() {
    std::lock_guard lock(momentsNeighboursMutex());
    auto& slot = momentsNeighboursSlot();
    if (!slot) slot = std::make_shared<VLMomentsNeighbours>();
    return slot;
}

void VLMomentsSetNeighbours(std::shared_ptr<VLMomentsNeighbours> neighbours) {
    std::lock_guard lock(momentsNeighboursMutex());
    momentsNeighboursSlot() = std::move(neighbours);
}

void VLMomentsNeighbours::markNotificationAsCompleteForIdentifier(long identifier) {
    (void)VLNotificationsManager::sharedInstance()->markNotificationAsCompleteForIdentifier(identifier);
}
void VLMomentsNeighbours::saveAndUpdateNotifications() {
    VLNotificationsManager::sharedInstance()->saveAndUpdate();
}
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeNotificationsPanel() {
    return VLNotificationsViewController::create();
}
void VLMomentsNeighbours::rateApp() {
    Ratewell::sharedInstance()->rateApp();
}
void VLMomentsNeighbours::significantEventWithoutPrompt() {
    Ratewell::userDidSignificantEvent(1, false);
}
bool VLMomentsNeighbours::isDuringMailPresentation() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate && delegate->isDuringMailPresentation();
}

std::vector<VLMomentsDownload> VLMomentsNeighbours::runningDownloads() const {
    std::vector<VLMomentsDownload> out;
    auto files = pf::FileManager::defaultManager();
    for (const pf::Value& entry : VLNetManager::sharedInstance()->retrieveDownloadRequestsConvertInDummyItems(true, true)) {
        auto activity = entry.objectAs<VLDummyActivityItem>();
        if (!activity) continue;
        const pf::Dictionary info = activity->activityUserInfo();
        VLMomentsDownload download;
        if (info["url"].isString()) download.url = info["url"].stringValue();
        // What the partial file holds of the item's size.
        const double size = info["size"].doubleValue();
        const pf::Value& temp = info[kVLBaseItemDownloadTempURL];
        if (size > 0 && temp.isString())
            if (auto attributes = files->attributesOfItemAtPath(temp.stringValue()))
                download.progress = (*attributes)[pf::kFileSize].doubleValue() / size;
        out.push_back(std::move(download));
    }
    return out;
}

std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeNowPlayingController() {
    return VLNowPlayingViewControlleriPhone::create();
}
// The cast remote screens belong to the play flow; until the moments screens reach them, a plain screen.
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeCastRemoteController() {
    return std::make_shared<pf::ViewController>();
}
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeMusicPicker() {
    auto songs = VLViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
    songs->setDisplayEnvironment(pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad ? 2 : 0);
    songs->disableSearch = true;
    songs->disableFileActions = true;
    songs->setInSlideshowMusicSelection(true);
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(songs);
    navigation->setModalPresentationStyle(pf::ModalPresentationStyle::CurrentContext);
    return navigation;
}

bool VLMomentsNeighbours::shoudDisplayStreamingButton() const {
    return VLStreamingManager::sharedInstance()->shoudDisplayStreamingButton();
}
bool VLMomentsNeighbours::isConnected() const {
    return VLStreamingManager::sharedInstance()->isConnected();
}
bool VLMomentsNeighbours::isPlayingMedia() const {
    return VLStreamingManager::sharedInstance()->isPlayingMedia();
}
void VLMomentsNeighbours::streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) {
    VLStreamingManager::sharedInstance()->streamMomentsPhoto(photo);
}
void VLMomentsNeighbours::showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from, bool canShow) {
    (void)showStreamingDeviceListScreenAndCanShowPlaybackInfo(from, canShow);
}

long VLMomentsNeighbours::serviceOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK();
}
bool VLMomentsNeighbours::isScanning() const {
    return VLPelloranConnectionManager::sharedInstance()->isScanning();
}
bool VLMomentsNeighbours::isMetadataFilteringSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isMetadataFilteringSupported();
}
void VLMomentsNeighbours::incViewCountOfItem(const pf::Value& item) {
    VLNetManager::sharedInstance()->incViewCountOfItem(item);
}
void VLMomentsNeighbours::displaySettings(const std::shared_ptr<pf::ViewController>& from,
                                          const pf::ObjectPtr& sender) {
    (void)::displaySettings(from, sender);
}
void VLMomentsNeighbours::displayEcoModeStatus(const std::shared_ptr<pf::ViewController>& from,
                                               const pf::ObjectPtr& sender) {
    (void)::displayEcoModeStatus(from, sender);
}
void VLMomentsNeighbours::displayMetadataFilters(const std::shared_ptr<pf::ViewController>& from, long filterType,
                                                 const std::shared_ptr<VLFiltersProxy>& proxy) {
    (void)displayMetadataFiters(from, filterType, std::dynamic_pointer_cast<pf::Object>(proxy));
}
bool VLMomentsNeighbours::showBrowseMenu(const std::shared_ptr<pf::View>& anchor) {
    auto main = VLMainViewController::current();
    if (!main) return false;
    main->showBrowseMenu(anchor);
    return true;
}
void VLMomentsNeighbours::setSearchContentType(long type) {
    const auto content = static_cast<unsigned long>(type < 0 ? 0 : type);
    if (auto main = VLMainViewController::current())
        main->setSearchContentType(content);
    else if (auto browse = VLBrowseTableViewControlleriPhone::current())
        browse->setSearchContentType(content);
}
