#include "platform/media/AssetCollection.h"

#include <algorithm>

namespace pf {

AssetCollection::AssetCollection(AssetsGroupPtr group) : group_(std::move(group)) {}

AssetCollectionType AssetCollection::assetCollectionType() const {
    return group_ && group_->type() == AssetsGroupSavedPhotos ? AssetCollectionType::SmartAlbum
                                                              : AssetCollectionType::Album;
}

long AssetCollection::assetCollectionSubtype() const {
    return assetCollectionType() == AssetCollectionType::SmartAlbum ? AssetCollectionSubtypeSmartAlbumUserLibrary
                                                                    : AssetCollectionSubtypeAlbumRegular;
}

std::string AssetCollection::localizedTitle() const {
    return group_ ? group_->name() : std::string();
}

std::size_t AssetCollection::estimatedAssetCount() const {
    return group_ ? group_->numberOfAssets() : 0;
}

std::vector<AssetCollectionPtr> AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType type,
                                                                               long subtype) {
    std::vector<AssetCollectionPtr> found;
    for (const AssetsGroupPtr& group : AssetsLibrary::groupsNow()) {
        auto collection = std::make_shared<AssetCollection>(group);
        if (collection->assetCollectionType() != type) continue;
        if (subtype != AssetCollectionSubtypeAny && subtype != AssetCollectionSubtypeSmartAlbumUserLibrary &&
            subtype != collection->assetCollectionSubtype())
            continue;
        found.push_back(std::move(collection));
    }
    return found;
}

AssetFetchResultPtr AssetCollection::fetchAssetsInAssetCollection(const AssetCollectionPtr& collection,
                                                                  const AssetFetchOptions& options) {
    std::vector<AssetPtr> assets;
    if (collection && collection->group_) assets = collection->group_->assets();
    if (options.creationDateAscending) {
        const bool ascending = *options.creationDateAscending;
        std::stable_sort(assets.begin(), assets.end(), [ascending](const AssetPtr& a, const AssetPtr& b) {
            // Undated assets go first ascending, last descending.
            const auto& da = a->date();
            const auto& db = b->date();
            if (!da || !db) return ascending ? (!da && db) : (da && !db);
            return ascending ? da->timeIntervalSinceReferenceDate() < db->timeIntervalSinceReferenceDate()
                             : da->timeIntervalSinceReferenceDate() > db->timeIntervalSinceReferenceDate();
        });
    }
    return std::make_shared<AssetFetchResult>(std::move(assets));
}

bool AssetCollection::isEqual(const Object& other) const {
    const auto* collection = dynamic_cast<const AssetCollection*>(&other);
    return collection && collection->group_ == group_;
}

std::size_t AssetCollection::hash() const {
    return std::hash<const void*>()(group_.get());
}

}  // namespace pf
