/*
 * Splits the item model's calls between several answerers. Transfer registrations go to the shared
 * operations manager and the client identifier comes from the device, while progress, thumbnails
 * and sync state pass straight to the wrapped services. Asset questions are answered here for
 * photo-library objects first, and only other objects reach the wrapped services.
 */
#include "app/content/VLContentItemServices.h"

#include "app/content/VLOperationsManager.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"

// A null argument is replaced by a plain VLItemServices, so others_ is never null and the
// forwarding methods use it unchecked.
VLContentItemServices::VLContentItemServices(std::shared_ptr<VLItemServices> others)
    : others_(others ? std::move(others) : std::make_shared<VLItemServices>()) {}

void VLContentItemServices::addItemWithURL(const std::string& url, long operationType, unsigned long long fileSize) {
    VLOperationsManager::sharedInstance()->addItemWithURL(url, operationType, fileSize);
}

void VLContentItemServices::removeFromArrayItemWithURL(const std::string& url, long fileTransferType) {
    VLOperationsManager::sharedInstance()->removeFromArrayItemWithURL(url, fileTransferType);
}

// With no MAC address to be had, the identifier is an empty string.
std::string VLContentItemServices::clientIdentifier() const {
    return getMacAddress().value_or(std::string());
}

unsigned long long VLContentItemServices::calculateDownloadProgress(const VLBaseItem& item) {
    return others_->calculateDownloadProgress(item);
}

void VLContentItemServices::mapThumbnailUrlForLocalCopy(const std::optional<std::string>& thumbUrl,
                                                        const VLBaseItem& item) {
    others_->mapThumbnailUrlForLocalCopy(thumbUrl, item);
}

bool VLContentItemServices::duringSyncForCloudType(long cloudType) const {
    return others_->duringSyncForCloudType(cloudType);
}

bool VLContentItemServices::isAsset(const pf::Object& object) const {
    // Library photos and videos, and whole albums chosen for upload.
    if (dynamic_cast<const pf::Asset*>(&object) || dynamic_cast<const pf::AssetCollection*>(&object)) return true;
    return others_->isAsset(object);
}

pf::URLPtr VLContentItemServices::assetURL(const pf::Object& asset) const {
    if (const auto* libraryAsset = dynamic_cast<const pf::Asset*>(&asset)) return libraryAsset->assetURL();
    // An album counts as an asset in isAsset() but has no single URL, so callers must expect null
    // here even after isAsset() said yes.
    if (dynamic_cast<const pf::AssetCollection*>(&asset)) return nullptr;
    return others_->assetURL(asset);
}
