#include "app/phone/VLItemListNeighbours.h"

std::shared_ptr<VLItemListNeighbours> VLItemListNeighbours::current() {
    if (auto installed = VLItemListNeighboursProvider::current()) return installed;
    static const auto fallback = std::make_shared<VLItemListNeighbours>();
    return fallback;
}

std::shared_ptr<VLItemPlayDispatcher> VLItemListNeighbours::makePlayDispatcher(const std::shared_ptr<void>& delegate) {
    (void)delegate;
    return std::make_shared<VLItemPlayDispatcher>();
}
