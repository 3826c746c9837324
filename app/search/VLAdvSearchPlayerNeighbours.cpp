/*
 * Passes the search screens' requests to play, download, delete and fetch hits on to the
 * application's own objects, and keeps no state of its own. The dispatcher and performer come from
 * the caller and may be null, which turns the call into a silent no-op. Fetches, view counts and
 * download queries go to the data and network manager singletons instead. Calls on a selection
 * carry no items, so the data manager's selection list has to be filled beforehand.
 */
#include "app/search/VLAdvSearchPlayerNeighbours.h"

#include "app/content/VLDataManager.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLStreamingServices.h"

std::shared_ptr<VLAdvSearchPlayerNeighbours> VLAdvSearchPlayerNeighbours::current() {
    return VLAdvSearchPlayerNeighboursProvider::requiredOr<VLAdvSearchPlayerAppNeighbours>();
}

void VLAdvSearchPlayerAppNeighbours::presentPictureItem(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                        const std::shared_ptr<VLBaseItem>& item, bool autoplay) {
    // A dispatcher without an image handler is treated like no dispatcher: nothing is presented
    // and the caller is not told.
    if (dispatcher && dispatcher->imagePlayHandler())
        dispatcher->imagePlayHandler()->presentPictureItem(item, autoplay);
}

void VLAdvSearchPlayerAppNeighbours::updateCurrentItemIndex(long index) {
    if (auto delegate = VLAppDelegateProvider::current()) delegate->updateCurrentItemIndex(index);
}

void VLAdvSearchPlayerAppNeighbours::playMusicSongItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                        const Items& songs) {
    if (dispatcher && dispatcher->musicPlayHandler()) dispatcher->musicPlayHandler()->playMusicSongItems(songs);
}

void VLAdvSearchPlayerAppNeighbours::playSelectedItems(const std::shared_ptr<VLPlayDispatcher>& dispatcher,
                                                       unsigned long contentType, unsigned long filterContentType) {
    if (dispatcher) dispatcher->playSelectedItemsForContentType(contentType, filterContentType, nullptr, false);
}

void VLAdvSearchPlayerAppNeighbours::downloadSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer,
                                                           const std::shared_ptr<pf::View>& view) {
    if (performer) performer->downloadSelectedItems(view);
}

void VLAdvSearchPlayerAppNeighbours::deleteSelectedItems(const std::shared_ptr<VLOperationPerformer>& performer) {
    if (performer) performer->deleteSelectedItems();
}

void VLAdvSearchPlayerAppNeighbours::fetchAndCacheDocumentDictionary(const pf::Dictionary& hit) {
    VLDataManager::sharedInstance()->fetchAndCacheDocumentDictionary(hit);
}

void VLAdvSearchPlayerAppNeighbours::incViewCountOfItem(const pf::Dictionary& hit) {
    // The network manager takes a generic value, so the dictionary is wrapped first.
    VLNetManager::sharedInstance()->incViewCountOfItem(pf::Value(hit));
}

void VLAdvSearchPlayerAppNeighbours::cancelCacheOperations() {
    VLNetManager::sharedInstance()->cancelCacheOperations();
}

bool VLAdvSearchPlayerAppNeighbours::hasDownloads() {
    // Asks for the request count only, so a caller can test for work before having the whole list
    // converted by downloadsAsActivityItems.
    return VLNetManager::sharedInstance()->retrieveNumberOfDownloadRequests() > 0;
}

pf::Array VLAdvSearchPlayerAppNeighbours::downloadsAsActivityItems() {
    return VLNetManager::sharedInstance()->retrieveDownloadRequestsConvertInDummyItems(true, true);
}

bool VLAdvSearchPlayerAppNeighbours::isCasting() {
    // No streaming service gives the same answer as a service without a connected receiver.
    auto streaming = VLStreamingServicesProvider::required();
    return streaming && streaming->isConnected();
}
