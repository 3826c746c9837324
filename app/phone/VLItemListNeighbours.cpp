#include "app/phone/VLItemListNeighbours.h"

#include "app/netmanager/ProxyManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListPlayDispatcher.h"
#include "app/webservice/VLGetFolderContentsAPI.h"

std::shared_ptr<VLItemListNeighbours> VLItemListNeighbours::current() {
    return VLItemListNeighboursProvider::requiredOr<VLItemListAppNeighbours>();
}

std::shared_ptr<VLActionBarProxy> VLItemListAppNeighbours::browseActionBarProxy() const {
    auto browse = VLBrowseTableViewControlleriPhone::current();
    return browse ? browse->browseActionBarProxy() : nullptr;
}

std::shared_ptr<VLPresentationProxy> VLItemListAppNeighbours::browsePresentationProxy() const {
    return std::static_pointer_cast<VLPresentationProxy>(VLBrowseTableViewControlleriPhone::current());
}

std::shared_ptr<pf::ViewController> VLItemListAppNeighbours::browseScreen() const {
    return VLBrowseTableViewControlleriPhone::current();
}

void VLItemListAppNeighbours::setBrowseSearchContentType(unsigned long contentType) {
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->setSearchContentType(contentType);
}

void VLItemListAppNeighbours::presentBrowseMenu(bool) {
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->presentBrowseMenu(nullptr);
}

void VLItemListAppNeighbours::setBrowseActiveControllerType(long type) {
    if (auto browse = VLBrowseTableViewControlleriPhone::current()) browse->setActiveControllerType(type);
}

void VLItemListAppNeighbours::displayMetadataFilters(long filterType) {
    VLBrowseMenuNeighbours::current()->displayMetadataFilters(filterType);
}

bool VLItemListAppNeighbours::isDownloadingItemWithURL(const std::optional<std::string>& url) const {
    return url && !url->empty() && VLNetManager::sharedInstance()->isDownloadingItemWithURL(*url);
}

bool VLItemListAppNeighbours::downloadAndPlayProxyRecentlyActive() const {
    // Only a proxy that exists already: asking must not start one.
    const auto proxy =
        std::dynamic_pointer_cast<ProxyManager>(VLNetManager::sharedInstance()->getProxyManagerOrCreate(false));
    return proxy && proxy->seenRecentActivity();
}

std::shared_ptr<VLItemPlayDispatcher> VLItemListAppNeighbours::makePlayDispatcher(
    const std::shared_ptr<void>& delegate) {
    // The item list screens are the one caller: the delegate is the screen.
    if (!delegate) return std::make_shared<VLItemPlayDispatcher>();
    return std::make_shared<VLItemListPlayDispatcher>(
        std::static_pointer_cast<VLItemBaseViewControlleriPhone>(delegate));
}

std::optional<std::string> VLItemListAppNeighbours::liveFolderContentsCurrentFolder() const {
    // A screen that goes away cancels its folder's listing, which empties the
    // slot; the screen that appears next has started its own by then, or
    // finds none and takes its path one level up.
    const auto listing = std::dynamic_pointer_cast<VLGetFolderContentsAPI>(
        VLNetManager::sharedInstance()->api(VLNetManager::Family::getFolderContents));
    if (!listing) return std::nullopt;
    return listing->currentFolder().value_or(std::string());
}
