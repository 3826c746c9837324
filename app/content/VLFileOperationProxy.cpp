/*
 * Keeps the state of a file operation being set up and decides whether it may be confirmed and
 * which items may be opened meanwhile. Both checks depend on the operation type, so that has to be
 * set before they are asked.
 */
#include "app/content/VLFileOperationProxy.h"

#include <algorithm>

#include "app/content/VLDataManager.h"

VLFileOperationProxy::VLFileOperationProxy() {
    setupDefaults();
}

void VLFileOperationProxy::setupDefaults() {
    sourceFolder_.reset();
    destinationFolder_.reset();
    delegate_.reset();
    fileOperationType_ = VLFileOperationProxyNone;
    fileOperationState_ = VLFileOperationStateIdle;
}

void VLFileOperationProxy::setupSourceAndDestinationDefaults() {
    // Both folders now being the same, a move or copy stays invalid until one of them is changed.
    sourceFolder_ = currentFolder_;
    destinationFolder_ = currentFolder_;
}

void VLFileOperationProxy::setSourceAndDestinationToNil() {
    sourceFolder_.reset();
    destinationFolder_.reset();
}

bool VLFileOperationProxy::isFileOperationValid() const {
    switch (fileOperationType_) {
        case VLFileOperationProxyMove:
        case VLFileOperationProxyCopy:
            if (!destinationFolder_ || !sourceFolder_ || !currentFolder_) return false;
            // Compared by URL, so two objects for one folder count as the same folder.
            return destinationFolder_->folderAbsUrl() != sourceFolder_->folderAbsUrl();
        case VLFileOperationProxyDelete:
            return !VLDataManager::sharedInstance()->localPlaylists().empty();
        case VLFileOperationProxyNone:
            return true;
        // Types without a case, such as rename (11) or create folder (14), are never valid here.
        default:
            return false;
    }
}

bool VLFileOperationProxy::checkIfItemsFromArrayCanNavigateToDestinationURL(
    const std::vector<VLBaseItemPtr>& items, const std::optional<std::string>& url) const {
    // Without a URL, items or a move or copy, nothing restricts navigation.
    if (!url || items.empty() || !isMoveOrCopyFileOperation()) return true;
    return std::none_of(items.begin(), items.end(),
                        [&](const VLBaseItemPtr& item) { return item && item->url() == url; });
}
