#include "app/phone/VLItemListNeighbours.h"

#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListPlayDispatcher.h"
#include "app/webservice/VLGetFolderContentsAPI.h"

std::shared_ptr<VLItemListNeighbours> VLItemListNeighbours::current() {
    if (auto installed = VLItemListNeighboursProvider::current()) return installed;
    static const auto fallback = std::make_shared<VLItemListNeighbours>();
    return fallback;
}

std::shared_ptr<VLItemPlayDispatcher> VLItemListNeighbours::makePlayDispatcher(const std::shared_ptr<void>& delegate) {
    // The item list screens are the one caller: the delegate is the screen.
    if (!delegate) return std::make_shared<VLItemPlayDispatcher>();
    return std::make_shared<VLItemListPlayDispatcher>(std::static_pointer_cast<VLItemBaseViewControlleriPhone>(delegate));
}

std::optional<std::string> VLItemListNeighbours::liveFolderContentsCurrentFolder() const {
    // A screen that goes away cancels its folder's listing, which empties the
    // slot; the screen that appears next has started its own by then, or
    // finds none and takes its path one level up.
    const auto listing = std::dynamic_pointer_cast<VLGetFolderContentsAPI>(
        VLNetManager::sharedInstance()->api(VLNetManager::Family::getFolderContents));
    if (!listing) return std::nullopt;
    return listing->currentFolder().value_or(std::string());
}
