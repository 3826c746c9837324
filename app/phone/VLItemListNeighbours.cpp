#include "app/phone/VLItemListNeighbours.h"

#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListPlayDispatcher.h"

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
