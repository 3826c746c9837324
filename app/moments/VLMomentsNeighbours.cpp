#include "app/moments/VLMomentsNeighbours.h"

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLActionBarProxy.h"
#include "app/actionbar/VLMenuOverlay.h"
#include "app/casting/VLStreamingManager.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/moments/VLMomentsPlayerController.h"
#include "app/netmanager/VLNetManager.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/playback/VLNowPlayingViewControlleriPhone.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLPlaybackScreens.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/search/VLFiltersProxy.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "platform/foundation/FileManager.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

/// The slideshow's answers to the video play handler: remote content, shown over the slideshow.
class MomentsVideoAnswers final : public VLVideoPlayHandlerDelegate {
public:
    explicit MomentsVideoAnswers(const std::shared_ptr<pf::ViewController>& presenter) : presenter_(presenter) {}
    bool isLocalContent() override { return false; }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {}
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>&) override {}
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override {}
    std::shared_ptr<pf::ViewController> defaultPresentationController() override { return presenter_.lock(); }

private:
    std::weak_ptr<pf::ViewController> presenter_;
};

}  // namespace

std::shared_ptr<VLMomentsNeighbours> VLMomentsNeighboursCurrent() {
    return VLMomentsNeighboursProvider::requiredOr<VLMomentsAppNeighbours>();
}

void VLMomentsSetNeighbours(std::shared_ptr<VLMomentsNeighbours> neighbours) {
    VLMomentsNeighboursProvider::setCurrent(std::move(neighbours));
}

void VLMomentsAppNeighbours::refreshActionItems(const std::shared_ptr<VLActionBarProxy>& proxy) {
    if (proxy) proxy->refreshActionItems();
}
void VLMomentsAppNeighbours::displayMoreMenu(const std::shared_ptr<VLActionBarProxy>& proxy,
                                             const std::shared_ptr<pf::View>& anchor) {
    if (proxy && proxy->actionBarController()) proxy->actionBarController()->displayMoreMenu(anchor);
}
void VLMomentsAppNeighbours::hideActionBarMenuAndHintBar(const std::shared_ptr<VLActionBarProxy>& proxy) {
    if (!proxy) return;
    proxy->hideDisplayedMenu(false);
    proxy->hideHintBarAnimated(false);
}
void VLMomentsAppNeighbours::showFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay,
                                             pf::Point anchor) {
    if (overlay) overlay->showFromPoint(anchor);
}
void VLMomentsAppNeighbours::removeFauxPopover(const std::shared_ptr<VLViewControllerMenuOverlay>& overlay) {
    if (overlay) overlay->removeFromScreen();
}

void VLMomentsAppNeighbours::markNotificationAsCompleteForIdentifier(long identifier) {
    (void)VLNotificationsManager::sharedInstance()->markNotificationAsCompleteForIdentifier(identifier);
}
void VLMomentsAppNeighbours::saveAndUpdateNotifications() {
    VLNotificationsManager::sharedInstance()->saveAndUpdate();
}
std::shared_ptr<pf::ViewController> VLMomentsAppNeighbours::makeNotificationsPanel() {
    return VLNotificationsViewController::create();
}
void VLMomentsAppNeighbours::rateApp() {
    Ratewell::sharedInstance()->rateApp();
}
void VLMomentsAppNeighbours::significantEventWithoutPrompt() {
    Ratewell::userDidSignificantEvent(1, false);
}
bool VLMomentsAppNeighbours::isDuringMailPresentation() const {
    auto delegate = VLPelloranAppDelegate::sharedInstance();
    return delegate && delegate->isDuringMailPresentation();
}

std::vector<VLMomentsDownload> VLMomentsAppNeighbours::runningDownloads() const {
    std::vector<VLMomentsDownload> out;
    auto files = pf::FileManager::defaultManager();
    for (const pf::Value& entry :
         VLNetManager::sharedInstance()->retrieveDownloadRequestsConvertInDummyItems(true, true)) {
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

std::shared_ptr<pf::ViewController> VLMomentsAppNeighbours::makeNowPlayingController() {
    return VLNowPlayingViewControlleriPhone::create();
}
std::shared_ptr<pf::ViewController> VLMomentsAppNeighbours::makeCastRemoteController() {
    VLRegisterPlaybackScreens();
    auto board = pf::Storyboard::storyboardWithName(kVLChromecastStreamingStoryboard);
    return board ? board->instantiateInitialViewController() : nullptr;
}

void VLMomentsAppNeighbours::presentVideoItem(const pf::Dictionary& item,
                                              const std::shared_ptr<pf::ViewController>& presenter) {
    auto video = VLVideoItem::itemWithDictionary(item);
    if (!video) return;
    // One handler at a time: a new video replaces the one played before.
    auto answers = std::make_shared<MomentsVideoAnswers>(presenter);
    videoHandler_ = VLVideoPlayHandler::create();
    videoAnswers_ = answers;
    videoHandler_->setVideoPlayHandlerDelegate(answers);
    videoHandler_->playlistPlay = false;
    videoHandler_->selectedPlaylistItems = {video};
    videoHandler_->presentVideoItem(video);
}
std::shared_ptr<pf::ViewController> VLMomentsAppNeighbours::makeMusicPicker() {
    auto songs = VLViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
    songs->setDisplayEnvironment(pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad ? 2
                                                                                                                  : 0);
    songs->disableSearch = true;
    songs->disableFileActions = true;
    songs->setInSlideshowMusicSelection(true);
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(songs);
    navigation->setModalPresentationStyle(pf::ModalPresentationStyle::CurrentContext);
    return navigation;
}

bool VLMomentsAppNeighbours::shoudDisplayStreamingButton() const {
    return VLStreamingManager::sharedInstance()->shoudDisplayStreamingButton();
}
bool VLMomentsAppNeighbours::isConnected() const {
    return VLStreamingManager::sharedInstance()->isConnected();
}
bool VLMomentsAppNeighbours::isPlayingMedia() const {
    return VLStreamingManager::sharedInstance()->isPlayingMedia();
}
void VLMomentsAppNeighbours::streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) {
    VLStreamingManager::sharedInstance()->streamMomentsPhoto(photo);
}
void VLMomentsAppNeighbours::showStreamingDeviceList(const std::shared_ptr<pf::ViewController>& from, bool canShow) {
    (void)showStreamingDeviceListScreenAndCanShowPlaybackInfo(from, canShow);
}

long VLMomentsAppNeighbours::serviceOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK();
}
bool VLMomentsAppNeighbours::isScanning() const {
    return VLPelloranConnectionManager::sharedInstance()->isScanning();
}
bool VLMomentsAppNeighbours::isMetadataFilteringSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isMetadataFilteringSupported();
}
void VLMomentsAppNeighbours::incViewCountOfItem(const pf::Value& item) {
    VLNetManager::sharedInstance()->incViewCountOfItem(item);
}
void VLMomentsAppNeighbours::displaySettings(const std::shared_ptr<pf::ViewController>& from,
                                             const pf::ObjectPtr& sender) {
    (void)::displaySettings(from, sender);
}
void VLMomentsAppNeighbours::displayEcoModeStatus(const std::shared_ptr<pf::ViewController>& from,
                                                  const pf::ObjectPtr& sender) {
    (void)::displayEcoModeStatus(from, sender);
}
void VLMomentsAppNeighbours::displayMetadataFilters(const std::shared_ptr<pf::ViewController>& from, long filterType,
                                                    const std::shared_ptr<VLFiltersProxy>& proxy) {
    (void)displayMetadataFiters(from, filterType, std::dynamic_pointer_cast<pf::Object>(proxy));
}
void VLMomentsAppNeighbours::presentAdvancedSearch(const std::shared_ptr<pf::ViewController>& from) {
    if (auto screen = std::dynamic_pointer_cast<VLMomentsPlayerController>(from))
        screen->instantiateAndPresentAdvancedSearch();
}
void VLMomentsAppNeighbours::sendAnalyticsEvent(const std::string& category, const std::string& action,
                                                const std::string& label) {
    std::shared_ptr<pf::AnalyticsTracker> tracker;
    if (auto app = VLAppDelegateProvider::current()) tracker = app->googleDataFormatTracker();
    if (!tracker) tracker = pf::Analytics::defaultTracker();
    if (tracker) tracker->sendEvent(category, action, label, std::nullopt);
}
bool VLMomentsAppNeighbours::showBrowseMenu(const std::shared_ptr<pf::View>& anchor) {
    auto main = VLMainViewController::current();
    if (!main) return false;
    main->showBrowseMenu(anchor);
    return true;
}
void VLMomentsAppNeighbours::setSearchContentType(long type) {
    const auto content = static_cast<unsigned long>(type < 0 ? 0 : type);
    if (auto main = VLMainViewController::current())
        main->setSearchContentType(content);
    else if (auto browse = VLBrowseTableViewControlleriPhone::current())
        browse->setSearchContentType(content);
}
