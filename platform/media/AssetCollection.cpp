/*
 * Presents the library's groups as typed, titled collections and fetches their assets, filtered
 * and then sorted. A collection holds only its group; whether that group is a smart album, and how
 * the camera roll is titled, is looked up in one process-wide store at each call. The store's
 * mutex is not recursive, so the type, subtype and title getters must not be called while it is
 * held. Fetch results keep their source and options so that the same fetch can be repeated.
 */
#include "platform/media/AssetCollection.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace pf {

namespace {

struct SmartAlbum {
    AssetsGroupPtr group;
    long subtype;
};

struct CollectionStore {
    std::mutex mutex;
    std::vector<SmartAlbum> smartAlbums;
    bool rollPresent = true;
    std::optional<std::string> rollTitle = std::string("Camera Roll");
};

CollectionStore& collectionStore() {
    // Allocated once and never deleted, so the store stays usable while other static objects are
    // being destroyed.
    static CollectionStore* s = new CollectionStore;
    return *s;
}

// Finds the group by pointer identity, not by title, so two smart albums of one name stay
// distinct. Takes the store's mutex itself.
std::optional<long> smartSubtypeOf(const AssetsGroup* group) {
    std::lock_guard lock(collectionStore().mutex);
    for (const auto& album : collectionStore().smartAlbums)
        if (album.group.get() == group) return album.subtype;
    return std::nullopt;
}

double assetSortTime(const Asset& asset, const std::string& key) {
    const auto& date = key == "modificationDate" ? asset.modificationDate() : asset.date();
    // An undated asset gets a time below any real date, so it comes first in an ascending sort and
    // last in a descending one.
    return date ? date->timeIntervalSinceReferenceDate() : -1e300;
}

void sortAssets(std::vector<AssetPtr>& assets, const std::vector<SortDescriptor>& descriptors) {
    if (descriptors.empty()) return;
    // Later descriptors only break ties left by earlier ones. When all of them tie, or no key is
    // known, the comparison is false both ways and the stable sort keeps the incoming order.
    std::stable_sort(assets.begin(), assets.end(), [&descriptors](const AssetPtr& a, const AssetPtr& b) {
        for (const auto& d : descriptors) {
            if (d.key() != "creationDate" && d.key() != "modificationDate") continue;
            const double ta = assetSortTime(*a, d.key()), tb = assetSortTime(*b, d.key());
            if (ta != tb) return d.ascending() ? ta < tb : tb < ta;
        }
        return false;
    });
}

void filterAssets(std::vector<AssetPtr>& assets, const AssetFetchOptions& options) {
    if (!options.createdAfter) return;
    std::erase_if(assets, [&options](const AssetPtr& a) { return !a || !options.matches(*a); });
}

}  // namespace

bool AssetFetchOptions::matches(const Asset& asset) const {
    if (!createdAfter) return true;
    const auto& date = asset.date();
    // The comparison is strict: an asset dated exactly createdAfter does not match.
    return date && date->timeIntervalSince1970() > createdAfter->timeIntervalSince1970();
}

// Repeats the fetch with the stored options against the library as it is now, and leaves this
// result unchanged. A result with neither source, such as one built from a plain list of assets,
// gives null.
AssetFetchResultPtr AssetFetchResult::refetched() const {
    if (wholeLibrary_) return AssetCollection::fetchAssetsWithOptions(options_);
    if (collection_) return AssetCollection::fetchAssetsInAssetCollection(collection_, options_);
    return nullptr;
}

AssetCollection::AssetCollection(AssetsGroupPtr group) : group_(std::move(group)) {}

AssetCollectionType AssetCollection::assetCollectionType() const {
    if (!group_) return AssetCollectionType::Album;
    // A smart album's group has an ordinary group type, so only its entry in the store marks it as
    // one. After reset() clears the entries, a collection still held for such a group reports
    // Album.
    if (group_->type() == AssetsGroupSavedPhotos || smartSubtypeOf(group_.get()))
        return AssetCollectionType::SmartAlbum;
    return AssetCollectionType::Album;
}

long AssetCollection::assetCollectionSubtype() const {
    if (group_ && group_->type() == AssetsGroupSavedPhotos) return AssetCollectionSubtypeSmartAlbumUserLibrary;
    if (auto smart = smartSubtypeOf(group_.get())) return *smart;
    return AssetCollectionSubtypeAlbumRegular;
}

std::string AssetCollection::localizedTitle() const {
    if (!group_) return std::string();
    if (group_->type() == AssetsGroupSavedPhotos) {
        // The camera roll's title comes from the store, not from its group's name, so
        // setUserLibraryAlbum can change or remove it.
        std::lock_guard lock(collectionStore().mutex);
        return collectionStore().rollTitle.value_or(std::string());
    }
    return group_->name();
}

std::size_t AssetCollection::estimatedAssetCount() const {
    return group_ ? group_->numberOfAssets() : 0;
}

// Counts and titles are read anew in each comparison, and reading a title may lock the store, so
// call this without the lock. Titles compare as plain strings, not by locale: "Zoo" sorts before
// "apple". Unknown keys are passed over.
void AssetCollection::sortCollections(std::vector<AssetCollectionPtr>& collections,
                                      const std::vector<SortDescriptor>& descriptors) {
    if (descriptors.empty()) return;
    std::stable_sort(collections.begin(), collections.end(),
                     [&descriptors](const AssetCollectionPtr& a, const AssetCollectionPtr& b) {
                         for (const auto& d : descriptors) {
                             if (d.key() == "estimatedAssetCount") {
                                 const auto ca = a->estimatedAssetCount(), cb = b->estimatedAssetCount();
                                 if (ca != cb) return d.ascending() ? ca < cb : cb < ca;
                             } else if (d.key() == "localizedTitle") {
                                 const auto ta = a->localizedTitle(), tb = b->localizedTitle();
                                 if (ta != tb) return d.ascending() ? ta < tb : tb < ta;
                             }
                         }
                         return false;
                     });
}

std::vector<AssetCollectionPtr> AssetCollection::fetchAssetCollectionsWithType(AssetCollectionType type, long subtype,
                                                                               const AssetFetchOptions& options) {
    std::vector<AssetsGroupPtr> groups;
    bool rollPresent;
    {
        // Held only for this read, because the type and subtype checks further down lock the same
        // mutex.
        std::lock_guard lock(collectionStore().mutex);
        rollPresent = collectionStore().rollPresent;
    }
    for (const AssetsGroupPtr& group : AssetsLibrary::groupsNow()) {
        if (!rollPresent && group->type() == AssetsGroupSavedPhotos) continue;
        groups.push_back(group);
        if (group->type() == AssetsGroupSavedPhotos) {
            std::lock_guard lock(collectionStore().mutex);
            // Puts the smart albums directly behind the camera roll, in the order they were made.
            // Only the pointers are taken under the lock; the groups are classified after it is
            // released.
            for (const auto& album : collectionStore().smartAlbums) groups.push_back(album.group);
        }
    }
    std::vector<AssetCollectionPtr> found;
    for (const AssetsGroupPtr& group : groups) {
        auto collection = std::make_shared<AssetCollection>(group);
        if (collection->assetCollectionType() != type) continue;
        // Any and UserLibrary pass this test whatever the collection's subtype. For example, type
        // Album with 209 keeps each album, type SmartAlbum with 202 keeps only the albums made
        // with 202, and type SmartAlbum with 209 is narrowed by the next test.
        if (subtype != AssetCollectionSubtypeAny && subtype != AssetCollectionSubtypeSmartAlbumUserLibrary &&
            subtype != collection->assetCollectionSubtype())
            continue;
        // The user library names only the camera roll among smart albums.
        if (type == AssetCollectionType::SmartAlbum && subtype == AssetCollectionSubtypeSmartAlbumUserLibrary &&
            collection->assetCollectionSubtype() != AssetCollectionSubtypeSmartAlbumUserLibrary)
            continue;
        found.push_back(std::move(collection));
    }
    sortCollections(found, options.sortDescriptors);
    return found;
}

// A null collection, or one without a group, gives an empty result rather than null. The
// collection and the options go into the result for refetched().
AssetFetchResultPtr AssetCollection::fetchAssetsInAssetCollection(const AssetCollectionPtr& collection,
                                                                  const AssetFetchOptions& options) {
    std::vector<AssetPtr> assets;
    if (collection && collection->group_) assets = collection->group_->assets();
    filterAssets(assets, options);
    sortAssets(assets, options.sortDescriptors);
    return std::make_shared<AssetFetchResult>(std::move(assets), collection, false, options);
}

AssetFetchResultPtr AssetCollection::fetchAssetsWithOptions(const AssetFetchOptions& options) {
    std::vector<AssetPtr> assets;
    std::unordered_set<const Asset*> seen;
    for (const AssetsGroupPtr& group : AssetsLibrary::groupsNow())
        for (const AssetPtr& asset : group->assets())
            if (seen.insert(asset.get()).second) assets.push_back(asset);
    filterAssets(assets, options);
    sortAssets(assets, options.sortDescriptors);
    return std::make_shared<AssetFetchResult>(std::move(assets), nullptr, true, options);
}

bool AssetCollection::isEqual(const Object& other) const {
    const auto* collection = dynamic_cast<const AssetCollection*>(&other);
    return collection && collection->group_ == group_;
}

std::size_t AssetCollection::hash() const {
    // Hashes the same pointer that isEqual compares, so equal collections have equal hashes. The
    // two must change together.
    return std::hash<const void*>()(group_.get());
}

AssetCollectionPtr AssetCollection::makeSmartAlbum(const std::string& title, long subtype) {
    auto group = std::make_shared<AssetsGroup>(title, AssetsGroupLibrary);
    std::lock_guard lock(collectionStore().mutex);
    // The store and the returned collection share this group, so assets added to it later show up
    // in later fetches.
    collectionStore().smartAlbums.push_back({group, subtype});
    return std::make_shared<AssetCollection>(group);
}

void AssetCollection::setUserLibraryAlbum(bool present, std::optional<std::string> title) {
    std::lock_guard lock(collectionStore().mutex);
    collectionStore().rollPresent = present;
    collectionStore().rollTitle = std::move(title);
}

// Restores the values CollectionStore starts with; a change to its defaults must be repeated here.
void AssetCollection::reset() {
    std::lock_guard lock(collectionStore().mutex);
    collectionStore().smartAlbums.clear();
    collectionStore().rollPresent = true;
    collectionStore().rollTitle = std::string("Camera Roll");
}

}  // namespace pf
