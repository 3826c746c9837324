#include "app/moments/VLMomentsNeighbours.h"

#include <mutex>

#include "app/casting/VLStreamingManager.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/netmanager/VLNetManager.h"
#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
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

// Until their own screens land, the panels are plain screens.
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeNotificationsPanel() {
    return std::make_shared<pf::ViewController>();
}
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeNowPlayingController() {
    return std::make_shared<pf::ViewController>();
}
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeCastRemoteController() {
    return std::make_shared<pf::ViewController>();
}
std::shared_ptr<pf::ViewController> VLMomentsNeighbours::makeMusicPicker() {
    return std::make_shared<pf::ViewController>();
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
