#include <algorithm>
#include <mutex>

#include "platform/foundation/URLComponents.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImageSource.h"

namespace pf {

namespace {

struct Collections {
    std::mutex mutex;
    bool present = true;
    std::optional<std::string> title = std::string("Camera Roll");
    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> observers;
    bool deleteAnswer = true;
    long deleteRequests = 0;
    long namedForDeletion = 0;
};

Collections& collections() {
    static Collections* c = new Collections;
    return *c;
}

}  // namespace

PhotoAsset::PhotoAsset(std::shared_ptr<Asset> asset) : asset_(std::move(asset)) {}

std::string PhotoAsset::localIdentifier() const {
    if (!asset_ || !asset_->assetURL()) return {};
    auto components = URLComponents::componentsWithURL(*asset_->assetURL(), false);
    if (components) {
        if (auto items = components->queryItems()) {
            for (const auto& item : *items)
                if (item.name == "id" && item.value) return *item.value;
        }
    }
    return asset_->assetURL()->absoluteString();
}

std::optional<Date> PhotoAsset::creationDate() const {
    return asset_ ? asset_->date() : std::nullopt;
}

std::optional<Date> PhotoAsset::modificationDate() const {
    return asset_ ? asset_->modificationDate() : std::nullopt;
}

namespace {

std::optional<ImageProperties> photoAssetProperties(const Asset& asset) {
    auto representation = asset.memoryRepresentation();
    if (!representation) return std::nullopt;
    auto source = ImageSource::createWithData(representation->bytes());
    if (!source || source->count() == 0) return std::nullopt;
    return source->propertiesAtIndex(0);
}

bool photoAssetTurnsSideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace

long PhotoAsset::pixelWidth() const {
    const auto p = asset_ ? photoAssetProperties(*asset_) : std::nullopt;
    if (!p) return 0;
    return photoAssetTurnsSideways(p->orientation) ? p->pixelHeight : p->pixelWidth;
}

long PhotoAsset::pixelHeight() const {
    const auto p = asset_ ? photoAssetProperties(*asset_) : std::nullopt;
    if (!p) return 0;
    return photoAssetTurnsSideways(p->orientation) ? p->pixelWidth : p->pixelHeight;
}

PhotoAssetFetchResultPtr PhotoLibrary::fetchAssetsWithALAssetURLs(const std::vector<URLPtr>& urls,
                                                                  const PhotoFetchOptions* options) {
    std::vector<PhotoAssetPtr> found;
    const auto groups = AssetsLibrary::groupsNow();
    for (const URLPtr& url : urls) {
        if (!url) continue;
        bool matched = false;
        for (const AssetsGroupPtr& group : groups) {
            for (const AssetPtr& asset : group->assets())
                if (asset->assetURL() && asset->assetURL()->absoluteString() == url->absoluteString()) {
                    found.push_back(std::make_shared<PhotoAsset>(asset));
                    matched = true;
                    break;
                }
            if (matched) break;
        }
    }
    return std::make_shared<PhotoAssetFetchResult>(std::move(found), nullptr,
                                                   options ? std::optional<PhotoFetchOptions>(*options) : std::nullopt);
}

PhotoAssetMediaType PhotoAsset::mediaType() const {
    if (!asset_) return PhotoAssetMediaType::Unknown;
    return asset_->type() == kAssetTypeVideo ? PhotoAssetMediaType::Video : PhotoAssetMediaType::Image;
}

PhotoAssetCollection::PhotoAssetCollection(std::shared_ptr<AssetsGroup> group, std::optional<std::string> title)
    : group_(std::move(group)), title_(std::move(title)) {}

std::shared_ptr<const PhotoCollectionFetchResult> PhotoLibrary::fetchAssetCollections(long type, long subtype,
                                                                                      const PhotoFetchOptions*) {
    std::vector<PhotoAssetCollectionPtr> found;
    bool present;
    std::optional<std::string> title;
    {
        std::lock_guard lock(collections().mutex);
        present = collections().present;
        title = collections().title;
    }
    if (present && type == kPhotoAssetCollectionTypeSmartAlbum &&
        subtype == kPhotoAssetCollectionSubtypeSmartAlbumUserLibrary)
        found.push_back(std::make_shared<PhotoAssetCollection>(AssetsLibrary::savedPhotosGroup(), title));
    return std::make_shared<PhotoCollectionFetchResult>(std::move(found));
}

PhotoAssetFetchResultPtr PhotoLibrary::fetchAssetsInAssetCollection(const PhotoAssetCollectionPtr& collection,
                                                                    const PhotoFetchOptions* options) {
    std::vector<PhotoAssetPtr> assets;
    if (collection && collection->group())
        for (const auto& asset : collection->group()->assets()) assets.push_back(std::make_shared<PhotoAsset>(asset));
    if (options && options->createdAfter) {
        const double after = options->createdAfter->timeIntervalSince1970();
        std::erase_if(assets, [after](const PhotoAssetPtr& a) {
            auto d = a->creationDate();
            return !d || !(d->timeIntervalSince1970() > after);
        });
    }
    if (options && options->sortKey == "creationDate") {
        const bool ascending = options->ascending;
        // Undated assets first, as the oldest; the library's order among equals.
        std::stable_sort(assets.begin(), assets.end(), [ascending](const PhotoAssetPtr& a, const PhotoAssetPtr& b) {
            auto da = a->creationDate(), db = b->creationDate();
            const double ta = da ? da->timeIntervalSince1970() : -1e300, tb = db ? db->timeIntervalSince1970() : -1e300;
            return ascending ? ta < tb : tb < ta;
        });
    }
    return std::make_shared<PhotoAssetFetchResult>(std::move(assets), collection,
                                                   options ? std::optional<PhotoFetchOptions>(*options) : std::nullopt);
}

std::optional<PhotoFetchResultChangeDetails> PhotoLibraryChange::changeDetailsForFetchResult(
    const PhotoAssetFetchResultPtr& result) const {
    if (!result || !result->collection()) return std::nullopt;
    const PhotoFetchOptions* options = result->options() ? &*result->options() : nullptr;
    auto after = PhotoLibrary::fetchAssetsInAssetCollection(result->collection(), options);
    PhotoFetchResultChangeDetails details;
    details.fetchResultAfterChanges = after;
    for (const auto& asset : after->objects()) {
        bool known = false;
        for (const auto& before : result->objects()) known = known || before->asset() == asset->asset();
        if (!known) details.insertedObjects.push_back(asset);
    }
    if (details.insertedObjects.empty() && after->count() == result->count()) return std::nullopt;
    return details;
}

PhotoAssetFetchResultPtr PhotoLibrary::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                                        const PhotoFetchOptions* options) {
    std::vector<PhotoAssetPtr> found;
    for (const AssetsGroupPtr& group : AssetsLibrary::groupsNow())
        for (const AssetPtr& asset : group->assets()) {
            auto photo = std::make_shared<PhotoAsset>(asset);
            if (std::find(identifiers.begin(), identifiers.end(), photo->localIdentifier()) == identifiers.end())
                continue;
            bool seen = false;
            for (const auto& f : found) seen = seen || f->asset() == asset;
            if (!seen) found.push_back(photo);
        }
    return std::make_shared<PhotoAssetFetchResult>(std::move(found), nullptr,
                                                   options ? std::optional<PhotoFetchOptions>(*options) : std::nullopt);
}

void PhotoLibrary::performChangesDeletingAssets(const std::vector<PhotoAssetPtr>& assets,
                                                std::function<void(bool success, const ErrorPtr& error)> completion) {
    bool allow;
    {
        std::lock_guard lock(collections().mutex);
        allow = collections().deleteAnswer;
        ++collections().deleteRequests;
        collections().namedForDeletion += static_cast<long>(assets.size());
    }
    AssetsLibrary::deliverForPhotoLibrary([assets, allow, completion] {
        if (allow) {
            std::vector<AssetPtr> gone;
            for (const auto& a : assets)
                if (a && a->asset()) gone.push_back(a->asset());
            AssetsLibrary::removeAssets(gone);
        }
        if (completion)
            completion(allow, allow ? nullptr : Error::withDescription("PHPhotosErrorDomain", 3072, "The user refused"));
        if (allow) PhotoLibrary::savedPhotosChanged();
    });
}

void PhotoLibrary::setDeleteRequestAnswer(bool allow) {
    std::lock_guard lock(collections().mutex);
    collections().deleteAnswer = allow;
}

long PhotoLibrary::deleteRequests() {
    std::lock_guard lock(collections().mutex);
    return collections().deleteRequests;
}

long PhotoLibrary::assetsNamedForDeletion() {
    std::lock_guard lock(collections().mutex);
    return collections().namedForDeletion;
}

void PhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    std::lock_guard lock(collections().mutex);
    collections().observers.push_back(observer);
}

void PhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) {
    std::lock_guard lock(collections().mutex);
    std::erase_if(collections().observers, [observer](const std::weak_ptr<PhotoLibraryChangeObserver>& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

void PhotoLibrary::savedPhotosChanged() {
    std::vector<std::shared_ptr<PhotoLibraryChangeObserver>> live;
    {
        std::lock_guard lock(collections().mutex);
        for (const auto& w : collections().observers)
            if (auto o = w.lock()) live.push_back(o);
    }
    if (live.empty()) return;
    AssetsLibrary::deliverForPhotoLibrary([live] {
        PhotoLibraryChange change;
        for (const auto& observer : live) observer->photoLibraryDidChange(change);
    });
}

void PhotoLibrary::setUserLibraryAlbum(bool present, std::optional<std::string> title) {
    std::lock_guard lock(collections().mutex);
    collections().present = present;
    collections().title = std::move(title);
}

void resetPhotoCollections() {
    std::lock_guard lock(collections().mutex);
    collections().present = true;
    collections().title = std::string("Camera Roll");
    collections().observers.clear();
    collections().deleteAnswer = true;
    collections().deleteRequests = 0;
    collections().namedForDeletion = 0;
}

}  // namespace pf
