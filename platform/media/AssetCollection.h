#pragma once

// The photo library's albums as collections: the camera roll (the library's
// own smart album) and the user albums, views of the groups of the one
// in-memory library (AssetsLibrary.h), so what a test adds there is seen
// here. Fetches are synchronous and safe from any thread.

#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/media/AssetsLibrary.h"

namespace pf {

enum class AssetCollectionType : long { Album = 1, SmartAlbum = 2 };

enum AssetCollectionSubtype : long {
    AssetCollectionSubtypeAlbumRegular = 2,
    /// The library's own collection of its type: the camera roll among smart albums.
    AssetCollectionSubtypeSmartAlbumUserLibrary = 209,
    AssetCollectionSubtypeAny = LONG_MAX,
};

/// Assets in the order a fetch asked for.
class AssetFetchResult : public Object {
public:
    explicit AssetFetchResult(std::vector<AssetPtr> assets) : assets_(std::move(assets)) {}
    std::size_t count() const { return assets_.size(); }
    /// None when empty.
    AssetPtr firstObject() const { return assets_.empty() ? nullptr : assets_.front(); }
    /// None past the end.
    AssetPtr objectAtIndex(std::size_t index) const { return index < assets_.size() ? assets_[index] : nullptr; }
    const std::vector<AssetPtr>& assets() const { return assets_; }

private:
    std::vector<AssetPtr> assets_;
};

using AssetFetchResultPtr = std::shared_ptr<AssetFetchResult>;

struct AssetFetchOptions {
    /// Sorted by the assets' creation date in this direction (undated ones
    /// first ascending, last descending); the album's own order when not set.
    std::optional<bool> creationDateAscending;
};

class AssetCollection : public Object {
public:
    explicit AssetCollection(AssetsGroupPtr group);

    /// Smart album for the camera roll, album for a user album.
    AssetCollectionType assetCollectionType() const;
    long assetCollectionSubtype() const;
    std::string localizedTitle() const;
    /// The number of assets now.
    std::size_t estimatedAssetCount() const;
    const AssetsGroupPtr& group() const { return group_; }

    /// Collections of the type. Subtype "any", or the one this library
    /// models for every type (209), selects all of them; another subtype
    /// only those that have exactly it. Camera roll first, then albums in
    /// the order they were made.
    static std::vector<std::shared_ptr<AssetCollection>> fetchAssetCollectionsWithType(AssetCollectionType type,
                                                                                      long subtype);
    static AssetFetchResultPtr fetchAssetsInAssetCollection(const std::shared_ptr<AssetCollection>& collection,
                                                            const AssetFetchOptions& options = {});

    /// Two collections of one album are equal.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

private:
    AssetsGroupPtr group_;
};

using AssetCollectionPtr = std::shared_ptr<AssetCollection>;

}  // namespace pf
