#pragma once

// The photo library's albums as collections: the camera roll (the library's
// own smart album), the other smart albums a test makes, and the user
// albums, views of the groups of the one in-memory library (AssetsLibrary.h),
// so what a test adds there is seen here. Fetches are synchronous and safe
// from any thread.

#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/store/SortDescriptor.h"

namespace pf {

enum class AssetCollectionType : long { Album = 1, SmartAlbum = 2 };

enum AssetCollectionSubtype : long {
    AssetCollectionSubtypeAlbumRegular = 2,
    AssetCollectionSubtypeSmartAlbumGeneric = 200,
    AssetCollectionSubtypeSmartAlbumVideos = 202,
    AssetCollectionSubtypeSmartAlbumFavorites = 203,
    /// The library's own collection of its type: the camera roll among smart albums.
    AssetCollectionSubtypeSmartAlbumUserLibrary = 209,
    AssetCollectionSubtypeAny = LONG_MAX,
};

struct AssetFetchOptions {
    /// Applied in turn: assets by "creationDate" or "modificationDate"
    /// (undated ones sort as the oldest), collections by
    /// "estimatedAssetCount" or "localizedTitle"; an unknown key keeps the
    /// order, and none keeps the album's own.
    std::vector<SortDescriptor> sortDescriptors;
    /// The predicate "creationDate > date": undated assets never match it.
    std::optional<Date> createdAfter;

    /// Whether the asset passes the predicate (every asset does without one).
    bool matches(const Asset& asset) const;
};

class AssetCollection;

/// Assets in the order a fetch asked for. It remembers what it was fetched
/// from, so a library change can tell what changed for it.
class AssetFetchResult : public Object {
public:
    explicit AssetFetchResult(std::vector<AssetPtr> assets) : assets_(std::move(assets)) {}
    AssetFetchResult(std::vector<AssetPtr> assets, std::shared_ptr<AssetCollection> collection, bool wholeLibrary,
                     AssetFetchOptions options)
        : assets_(std::move(assets)),
          collection_(std::move(collection)),
          wholeLibrary_(wholeLibrary),
          options_(std::move(options)) {}
    std::size_t count() const { return assets_.size(); }
    /// None when empty.
    AssetPtr firstObject() const { return assets_.empty() ? nullptr : assets_.front(); }
    /// None past the end.
    AssetPtr objectAtIndex(std::size_t index) const { return index < assets_.size() ? assets_[index] : nullptr; }
    const std::vector<AssetPtr>& assets() const { return assets_; }

    /// The same fetch again, now; none for a result not made by a fetch.
    std::shared_ptr<AssetFetchResult> refetched() const;

private:
    std::vector<AssetPtr> assets_;
    std::shared_ptr<AssetCollection> collection_;
    bool wholeLibrary_ = false;
    AssetFetchOptions options_;
};

using AssetFetchResultPtr = std::shared_ptr<AssetFetchResult>;

class AssetCollection : public Object {
public:
    explicit AssetCollection(AssetsGroupPtr group);

    /// Smart album for the camera roll and the smart albums, album for a user album.
    AssetCollectionType assetCollectionType() const;
    long assetCollectionSubtype() const;
    /// Empty when the collection has no title.
    std::string localizedTitle() const;
    /// The number of assets now.
    std::size_t estimatedAssetCount() const;
    const AssetsGroupPtr& group() const { return group_; }

    /// Collections of the type, sorted by the options' collection keys.
    /// Subtype "any", or the one this library models for every type (209),
    /// selects all of them; another subtype only those that have exactly it.
    /// Without sorting: camera roll first, then the smart albums, then the
    /// albums, each in the order they were made.
    static std::vector<std::shared_ptr<AssetCollection>> fetchAssetCollectionsWithType(
        AssetCollectionType type, long subtype, const AssetFetchOptions& options = {});
    static AssetFetchResultPtr fetchAssetsInAssetCollection(const std::shared_ptr<AssetCollection>& collection,
                                                            const AssetFetchOptions& options = {});
    /// Every asset of the library once, sorted by the options.
    static AssetFetchResultPtr fetchAssetsWithOptions(const AssetFetchOptions& options = {});
    /// Collections sorted in memory by the collection keys of the descriptors.
    static void sortCollections(std::vector<std::shared_ptr<AssetCollection>>& collections,
                                const std::vector<SortDescriptor>& descriptors);

    /// Two collections of one album are equal.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

    // ---- Test controls
    /// A smart album of the subtype, made now, filled with `addAsset` on its group.
    static std::shared_ptr<AssetCollection> makeSmartAlbum(const std::string& title,
                                                           long subtype = AssetCollectionSubtypeSmartAlbumGeneric);
    /// Whether the camera roll is among the collections, and its title (none: no title).
    static void setUserLibraryAlbum(bool present, std::optional<std::string> title = std::string("Camera Roll"));
    /// No smart albums but the camera roll, which is there with its own title.
    static void reset();

private:
    AssetsGroupPtr group_;
};

using AssetCollectionPtr = std::shared_ptr<AssetCollection>;

}  // namespace pf
