#include "app/search/VLAdvSearchPlayerNeighbours.h"

#include "app/content/VLDataManager.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLStreamingServices.h"

std::shared_ptr<VLAdvSearchPlayerNeighbours> VLAdvSearchPlayerNeighbours::current() {
    if (auto installed = VLAdvSearchPlayerNeighboursProvider::current()) return installed;
    static const auto defaults = std::make_shared<VLAdvSearchPlayerNeighbours>();
    return defaults;
}

void VLAdvSearchPlayerNeighbours::presentPictureItem(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                     const std::shared_ptr<VLBaseItem>& item, bool autoplay) {
    if (dispatcher && dispatcher->imagePlayHandler()) dispatcher->imagePlayHandler()->presentPictureItem(item, autoplay);
}

void VLAdvSearchPlayerNeighbours::updateCurrentItemIndex(long index) {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->updateCurrentItemIndex(index);
}

void VLAdvSearchPlayerNeighbours::playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                     const Items& songs) {
    if (dispatcher && dispatcher->musicPlayHandler()) dispatcher->musicPlayHandler()->playMusicSongItems(songs);
}

void VLAdvSearchPlayerNeighbours::playSelectedItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                    unsigned long contentType, unsigned long filterContentType) {
    if (dispatcher) dispatcher->playSelectedItemsForContentType(contentType, filterContentType, nullptr, false);
}

void VLAdvSearchPlayerNeighbours::downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer,
                                                        const std::shared_ptr<pf::View>& view) {
    if (performer) performer->downloadSelectedItems(view);
}

void VLAdvSearchPlayerNeighbours::deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer) {
    if (performer) performer->deleteSelectedItems();
}

void VLAdvSearchPlayerNeighbours::fetchAndCacheDocumentDictionary(const pf::Dictionary& hit) {
    VLDataManager::sharedInstance()->fetchAndCacheDocumentDictionary(hit);
}

void VLAdvSearchPlayerNeighbours::incViewCountOfItem(const pf::Dictionary& hit) {
    VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(hit));
}

void VLAdvSearchPlayerNeighbours::cancelCacheOperations() { VLNetManager::sharedInstance()->cancelCacheOperations(); }

bool VLAdvSearchPlayerNeighbours::hasDownloads() {
    return VLNetManager::sharedInstance()->retrieveNumberOfDownloadRequests() > 0;
}

pf::Array VLAdvSearchPlayerNeighbours::downloadsAsActivityItems() {
    return VLNetManager::sharedInstance()->retrieveDownloadRequestsConvertInDummyItems(true, true);
}

bool VLAdvSearchPlayerNeighbours::isCasting() {
    auto streaming = VLStreamingServicesProvider::current();
    return streaming && streaming->isConnected();
}
