/*
 * Answers questions about single assets, fetches assets by URL or identifier, and carries
 * deletions and library changes to observers. The fetches walk the groups of the assets library
 * and return the pointers they find there, so results can be compared by pointer. Deletions and
 * observer calls are passed to the assets library's delivery function. The observer list and the
 * delete-request controls share one mutex, which is released before that work is handed over.
 */
#include <algorithm>
#include <mutex>

#include "platform/foundation/URLComponents.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImageSource.h"

namespace pf {

namespace {

struct ChangeObservers {
    std::mutex mutex;
    std::vector<std::weak_ptr<PhotoLibraryChangeObserver>> observers;
    bool deleteAnswer = true;
    long deleteRequests = 0;
    long namedForDeletion = 0;
};

// Allocated once and never freed, so the state stays usable for code that runs while statics are
// destroyed at exit.
ChangeObservers& changeObservers() {
    static ChangeObservers* c = new ChangeObservers;
    return *c;
}

// Reads the first image's properties from the asset's bytes, building a new image source on each
// call. None comes back when the asset has no representation, its bytes make no source or the
// source holds no image.
std::optional<ImageProperties> assetImageProperties(const Asset& asset) {
    auto representation = asset.memoryRepresentation();
    if (!representation) return std::nullopt;
    auto source = ImageSource::createWithData(representation->bytes());
    if (!source || source->count() == 0) return std::nullopt;
    return source->propertiesAtIndex(0);
}

bool assetTurnsSideways(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

}  // namespace

// A URL whose query has id=AB yields "AB/L0/001". Without an id value the whole URL serves as the
// identifier, and without a URL the result is empty.
std::string Asset::localIdentifier() const {
    if (!url_) return {};
    auto components = URLComponents::componentsWithURL(*url_, false);
    if (components) {
        if (auto items = components->queryItems()) {
            for (const auto& item : *items)
                if (item.name == "id" && item.value) return *item.value + "/L0/001";
        }
    }
    return url_->absoluteString();
}

// A type that is neither video nor audio counts as an image.
AssetMediaType Asset::mediaType() const {
    if (type_ == kAssetTypeVideo) return AssetMediaType::Video;
    if (type_ == kAssetTypeAudio) return AssetMediaType::Audio;
    return AssetMediaType::Image;
}

// The width as displayed, not as stored: an image stored 4000 by 3000 with orientation 6 gives
// 3000 here and 4000 from pixelHeight. Zero when the properties cannot be read.
long Asset::pixelWidth() const {
    const auto p = assetImageProperties(*this);
    if (!p) return 0;
    return assetTurnsSideways(p->orientation) ? p->pixelHeight : p->pixelWidth;
}

long Asset::pixelHeight() const {
    const auto p = assetImageProperties(*this);
    if (!p) return 0;
    return assetTurnsSideways(p->orientation) ? p->pixelWidth : p->pixelHeight;
}

AssetFetchResultPtr PhotoLibrary::fetchAssetsWithALAssetURLs(const std::vector<URLPtr>& urls,
                                                             const AssetFetchOptions& options) {
    std::vector<AssetPtr> found;
    // Taken once, so the URLs are all matched against the same list of groups.
    const auto groups = AssetsLibrary::groupsNow();
    for (const URLPtr& url : urls) {
        if (!url) continue;
        bool matched = false;
        for (const AssetsGroupPtr& group : groups) {
            for (const AssetPtr& asset : group->assets())
                if (asset->assetURL() && asset->assetURL()->absoluteString() == url->absoluteString()) {
                    if (options.matches(*asset)) found.push_back(asset);
                    // Set even when the options reject the asset. The search ends at the first
                    // asset with this URL, so one that sits in several groups is added once per
                    // URL.
                    matched = true;
                    break;
                }
            if (matched) break;
        }
    }
    return std::make_shared<AssetFetchResult>(std::move(found));
}

std::optional<PhotoFetchResultChangeDetails> PhotoLibraryChange::changeDetailsForFetchResult(
    const AssetFetchResultPtr& result) const {
    auto after = result ? result->refetched() : nullptr;
    if (!after) return std::nullopt;
    PhotoFetchResultChangeDetails details;
    details.fetchResultAfterChanges = after;
    for (const auto& asset : after->assets())
        if (std::find(result->assets().begin(), result->assets().end(), asset) == result->assets().end())
            details.insertedObjects.push_back(asset);
    // Assets that left show only in the count. If 3 assets became 2, nothing was inserted but the
    // counts differ, so details are returned with an empty insertedObjects. If one left and
    // another came, the counts match but the inserted asset still makes it a change.
    if (details.insertedObjects.empty() && after->count() == result->count()) return std::nullopt;
    return details;
}

AssetFetchResultPtr PhotoLibrary::fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                                  const AssetFetchOptions& options) {
    std::vector<AssetPtr> found;
    for (const AssetsGroupPtr& group : AssetsLibrary::groupsNow())
        for (const AssetPtr& asset : group->assets()) {
            if (std::find(identifiers.begin(), identifiers.end(), asset->localIdentifier()) == identifiers.end())
                continue;
            if (!options.matches(*asset)) continue;
            // An asset can be found through several groups; this check keeps it single in the
            // result.
            if (std::find(found.begin(), found.end(), asset) == found.end()) found.push_back(asset);
        }
    return std::make_shared<AssetFetchResult>(std::move(found));
}

void PhotoLibrary::performChangesDeletingAssets(const std::vector<AssetPtr>& assets,
                                                std::function<void(bool success, const ErrorPtr& error)> completion) {
    bool allow;
    {
        std::lock_guard lock(changeObservers().mutex);
        // The answer is fixed when the request is made; changing it before the delivery runs does
        // not affect this request.
        allow = changeObservers().deleteAnswer;
        ++changeObservers().deleteRequests;
        changeObservers().namedForDeletion += static_cast<long>(assets.size());
    }
    AssetsLibrary::deliverForPhotoLibrary([assets, allow, completion] {
        if (allow) {
            std::vector<AssetPtr> gone;
            // Null entries are dropped here, although the count of assets named for deletion
            // includes them.
            for (const auto& a : assets)
                if (a) gone.push_back(a);
            AssetsLibrary::removeAssets(gone);
        }
        // Runs after the removal, so the handler sees the library without the assets, and before
        // the observers are notified. A refusal removes nothing and notifies no observer.
        if (completion)
            completion(allow,
                       allow ? nullptr : Error::withDescription("PHPhotosErrorDomain", 3072, "The user refused"));
        if (allow) PhotoLibrary::libraryChanged();
    });
}

void PhotoLibrary::setDeleteRequestAnswer(bool allow) {
    std::lock_guard lock(changeObservers().mutex);
    changeObservers().deleteAnswer = allow;
}

long PhotoLibrary::deleteRequests() {
    std::lock_guard lock(changeObservers().mutex);
    return changeObservers().deleteRequests;
}

long PhotoLibrary::assetsNamedForDeletion() {
    std::lock_guard lock(changeObservers().mutex);
    return changeObservers().namedForDeletion;
}

// Duplicates are not filtered: an observer registered twice is called twice for each change, and
// one unregister call removes both entries.
void PhotoLibrary::registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer) {
    std::lock_guard lock(changeObservers().mutex);
    changeObservers().observers.push_back(observer);
}

void PhotoLibrary::unregisterChangeObserver(const PhotoLibraryChangeObserver* observer) {
    std::lock_guard lock(changeObservers().mutex);
    // Entries whose observer has died are swept out along with the requested one.
    std::erase_if(changeObservers().observers, [observer](const std::weak_ptr<PhotoLibraryChangeObserver>& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

void PhotoLibrary::libraryChanged() {
    // The strong references keep the observers alive until the delivery has run. Calling them
    // outside the lock lets a callback register or unregister without deadlocking on the mutex.
    std::vector<std::shared_ptr<PhotoLibraryChangeObserver>> live;
    {
        std::lock_guard lock(changeObservers().mutex);
        for (const auto& w : changeObservers().observers)
            if (auto o = w.lock()) live.push_back(o);
    }
    if (live.empty()) return;
    AssetsLibrary::deliverForPhotoLibrary([live] {
        PhotoLibraryChange change;
        for (const auto& observer : live) observer->photoLibraryDidChange(change);
    });
}

// Called from PhotoLibrary::reset, before that takes its own mutex, so the two locks are not
// nested.
void resetPhotoCollections() {
    AssetCollection::reset();
    std::lock_guard lock(changeObservers().mutex);
    changeObservers().observers.clear();
    changeObservers().deleteAnswer = true;
    changeObservers().deleteRequests = 0;
    changeObservers().namedForDeletion = 0;
}

}  // namespace pf
