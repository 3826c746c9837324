/*
 * Keeps one process-wide store of asset groups behind a mutex, and every library object works on
 * that store. Calls that take handlers queue their work through deliver(), which runs it on one
 * delivery queue and counts it so that waitUntilIdle() can tell when all has run; the static calls
 * work at once on the caller's thread. The store's mutex guards the group list, faults and
 * counters, while each group's own mutex guards its assets. Where both are held, the store's is
 * taken first, so code holding a group's mutex must not ask for the store's. Handlers and change
 * notices run with neither held, so they may call back into the library.
 */
#include "platform/media/AssetsLibrary.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/Digest.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/URLComponents.h"
#include "platform/foundation/UUID.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImageSource.h"

namespace pf {

namespace {

/// The one library behind every library object.
struct Store {
    std::mutex mutex;
    AssetsGroupPtr savedPhotos;
    std::vector<AssetsGroupPtr> albums;
    AssetsLibraryFaults faults;
    long addAttempts = 0;
    long groupEnumerations = 0;
    long wholeGroupWalks = 0;
    // Deliveries queued or running; idle is signalled when this falls to zero.
    long pending = 0;
    std::condition_variable idle;
    std::shared_ptr<DispatchQueue> delivery = DispatchQueue::create("AssetsLibrary delivery");
};

Store& store() {
    static Store s;
    return s;
}

// The caller must hold s.mutex. It is not locked here because a std::mutex cannot be taken twice
// by one thread. The album is made on first use, and so again after reset().
AssetsGroupPtr savedPhotosLocked(Store& s) {
    if (!s.savedPhotos) s.savedPhotos = std::make_shared<AssetsGroup>("Camera Roll", AssetsGroupSavedPhotos);
    return s.savedPhotos;
}

/// Runs a handler later on the delivery thread, counted until it has returned.
void deliver(std::function<void()> work) {
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        // Counted before the work is queued, so a waitUntilIdle() that follows on the same thread
        // cannot see zero and return while the work is still to come.
        ++s.pending;
    }
    s.delivery->async([work = std::move(work)] {
        work();
        Store& st = store();
        std::lock_guard lock(st.mutex);
        if (--st.pending == 0) st.idle.notify_all();
    });
}

AssetPtr newAsset(Data bytes, const std::string& extension, std::optional<std::string> filename,
                  std::optional<std::string> stableID = std::nullopt) {
    const std::string id = stableID ? *stableID : UUID().UUIDString();
    auto url = URL::URLWithString("assets-library://asset/asset." + extension + "?id=" + id + "&ext=" + extension);
    auto representation = std::make_shared<MemoryAssetRepresentation>(std::move(bytes));
    representation->setURL(url);
    representation->setFilename(std::move(filename));
    return std::make_shared<Asset>(url, representation);
}

/// The "id" of an "assets-library://asset/..." URL; empty for any other URL.
std::string assetURLIdentifier(const URL& url) {
    if (url.scheme().value_or("") != "assets-library") return {};
    auto components = URLComponents::componentsWithURL(url, false);
    if (!components) return {};
    if (auto items = components->queryItems())
        for (const auto& item : *items)
            if (item.name == "id" && item.value) return *item.value;
    return {};
}

ErrorPtr libraryError(long code, const std::string& description) {
    return Error::withDescription(kAssetsLibraryErrorDomain, code, description);
}

}  // namespace

// ---- Asset, group

Asset::Asset(URLPtr url, std::shared_ptr<MemoryAssetRepresentation> representation)
    : url_(std::move(url)), representation_(std::move(representation)) {}

std::optional<Date> Asset::modificationDate() const {
    std::lock_guard lock(propertiesMutex_);
    return modificationDate_ ? modificationDate_ : date_;
}

// Passing none brings back the fallback, so modificationDate() answers date_ again.
void Asset::setModificationDate(std::optional<Date> date) {
    std::lock_guard lock(propertiesMutex_);
    modificationDate_ = date;
}

std::optional<std::string> Asset::filePath() const {
    std::lock_guard lock(propertiesMutex_);
    return filePath_;
}

void Asset::setFilePath(std::optional<std::string> path) {
    std::lock_guard lock(propertiesMutex_);
    filePath_ = std::move(path);
}

bool Asset::isCloudOnly() const {
    std::lock_guard lock(propertiesMutex_);
    return cloudOnly_;
}

void Asset::setCloudOnly(bool cloudOnly) {
    std::lock_guard lock(propertiesMutex_);
    cloudOnly_ = cloudOnly;
}

AssetsGroup::AssetsGroup(std::string name, AssetsGroupType type) : name_(std::move(name)), type_(type) {}

std::string AssetsGroup::name() const {
    std::lock_guard lock(mutex_);
    return name_;
}

std::size_t AssetsGroup::numberOfAssets() const {
    std::lock_guard lock(mutex_);
    return assets_.size();
}

// Returns a copy of the list. The enumerations walk such a copy without holding the lock, so a
// block may add or remove assets without deadlock and without disturbing the walk.
std::vector<AssetPtr> AssetsGroup::assets() const {
    std::lock_guard lock(mutex_);
    return assets_;
}

bool AssetsGroup::addAsset(const AssetPtr& asset) {
    Store& s = store();
    {
        std::lock_guard lock(s.mutex);
        ++s.addAttempts;
        // The fault is used up before the asset is looked at, so an add of a null asset spends one
        // as well. With failingAdds at 2 the next two calls fail and the third goes on; at -1 it
        // is never lowered and every add fails.
        if (s.faults.failingAdds != 0) {
            if (s.faults.failingAdds > 0) --s.faults.failingAdds;
            return false;
        }
    }
    // The saved-photos album gains assets only through the library's own write, addSavedPhoto()
    // and seedFromFolder().
    if (!asset || type_ == AssetsGroupSavedPhotos) return false;
    {
        std::lock_guard lock(mutex_);
        // An asset already in the album counts as success, but it is not listed twice and no
        // change notice goes out.
        for (const AssetPtr& a : assets_)
            if (a == asset) return true;
        assets_.push_back(asset);
    }
    PhotoLibrary::libraryChanged();
    return true;
}

void AssetsGroup::enumerateAssetsAtIndexes(const std::vector<std::size_t>& indexes, bool reverse,
                                           const AssetBlock& block) {
    const std::vector<AssetPtr> all = assets();
    std::vector<std::size_t> order = indexes;
    // Reverses the order of the list as given; it does not sort it. For three assets, indexes {0,
    // 2, 5} in reverse visit 2 and then 0, as 5 is out of range and skipped.
    if (reverse) std::reverse(order.begin(), order.end());
    bool stop = false;
    for (std::size_t index : order) {
        if (index >= all.size()) continue;
        // The block gets the asset's position in the group, not its place in the index list.
        block(all[index], index, &stop);
        if (stop) return;
    }
    // The closing call has a null asset and the largest size_t as its index. It is left out when a
    // block stopped the walk, so a caller cannot count on it as a cleanup step.
    block(nullptr, static_cast<std::size_t>(-1), &stop);
}

void AssetsGroup::enumerateAssetsUsingBlock(const AssetBlock& block) {
    {
        std::lock_guard lock(store().mutex);
        // Only this whole walk is counted; enumerateAssetsAtIndexes() leaves the counter alone.
        ++store().wholeGroupWalks;
    }
    const std::vector<AssetPtr> all = assets();
    bool stop = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
        block(all[i], i, &stop);
        if (stop) return;
    }
    block(nullptr, static_cast<std::size_t>(-1), &stop);
}

// ---- Library

std::shared_ptr<AssetsLibrary> AssetsLibrary::create() {
    return std::make_shared<AssetsLibrary>();
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const ImagePtr& image, ImageOrientation orientation,
                                                 WriteCompletion completion) {
    // Captured by the queued work, so the library object lives until the handler has run even if
    // the caller lets go of it.
    auto self = shared_from_this();
    deliver([self, image, orientation, completion = std::move(completion)] {
        bool fails = false;
        {
            std::lock_guard lock(store().mutex);
            // Read when the delivery runs, not when the write was asked for, so a fault set in
            // between still applies.
            fails = store().faults.writeFails;
        }
        // A null image, the injected fault and a failed encoding all end in the same write error.
        auto jpeg = image && !fails ? ImageJPEGRepresentation(*image, 0.9) : std::nullopt;
        if (!jpeg) {
            if (completion) completion(nullptr, libraryError(AssetsLibraryWriteFailedError, "Write failed"));
            return;
        }
        auto asset = newAsset(std::move(*jpeg), "JPG", std::nullopt);
        // Set before the asset joins the album, so nobody who finds it there sees the default
        // orientation.
        asset->setOrientation(orientation);
        AssetsGroupPtr saved;
        {
            std::lock_guard lock(store().mutex);
            saved = savedPhotosLocked(store());
        }
        {
            std::lock_guard lock(saved->mutex_);
            saved->assets_.push_back(asset);
        }
        // By now the asset is in the album, so both the observers and the completion can find it.
        PhotoLibrary::libraryChanged();
        if (completion) completion(asset->assetURL(), nullptr);
    });
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) {
    auto self = shared_from_this();
    {
        std::lock_guard lock(store().mutex);
        // Counted on the caller's thread, so the number is right as soon as the call returns.
        // Failing enumerations are counted too.
        ++store().groupEnumerations;
    }
    deliver([self, types, block = std::move(block), failure = std::move(failure)] {
        std::vector<AssetsGroupPtr> groups;
        bool fails = false;
        {
            std::lock_guard lock(store().mutex);
            fails = store().faults.enumerationFails;
            // Only these two bits of the mask select anything; a mask with just the event or faces
            // bit gives the block its closing null and no group. The saved-photos album comes
            // before the user albums.
            if (types & AssetsGroupSavedPhotos) groups.push_back(savedPhotosLocked(store()));
            if (types & AssetsGroupAlbum) groups.insert(groups.end(), store().albums.begin(), store().albums.end());
        }
        if (fails) {
            if (failure) failure(libraryError(AssetsLibraryUnknownError, "Enumeration failed"));
            return;
        }
        bool stop = false;
        for (const AssetsGroupPtr& group : groups) {
            // The block must be callable, as it is not tested the way the failure handler is.
            block(group, &stop);
            if (stop) return;
        }
        block(nullptr, &stop);
    });
}

void AssetsLibrary::assetForURL(const URLPtr& url, AssetResult result, FailureBlock failure) {
    auto self = shared_from_this();
    deliver([self, url, result = std::move(result), failure = std::move(failure)] {
        ErrorPtr error;
        AssetPtr found = assetForURLNow(url, &error);
        // Only a failed look-up goes to the failure handler. A URL that matches nothing reaches
        // the result handler with a null asset.
        if (error) {
            if (failure) failure(error);
            return;
        }
        if (result) result(found);
    });
}

// Copies the faults and the group list under the store's mutex, then searches without it. The
// injected failure is checked first, so it is reported even for a null URL.
AssetPtr AssetsLibrary::assetForURLNow(const URLPtr& url, ErrorPtr* error) {
    std::vector<AssetsGroupPtr> groups;
    bool fails = false, unresolved = false;
    {
        std::lock_guard lock(store().mutex);
        fails = store().faults.lookupFails;
        unresolved = url && store().faults.unresolvedURLs.count(url->absoluteString()) > 0;
        groups.push_back(savedPhotosLocked(store()));
        groups.insert(groups.end(), store().albums.begin(), store().albums.end());
    }
    if (fails) {
        if (error) *error = libraryError(AssetsLibraryDataUnavailableError, "Lookup failed");
        return nullptr;
    }
    if (!url || unresolved) return nullptr;
    // The asset's "id" names it, whatever extension the URL was written with.
    const std::string wanted = assetURLIdentifier(*url);
    // A match needs the same text or the same id: "asset.PNG?id=A&ext=PNG" finds the asset stored
    // as "asset.JPG?id=A&ext=JPG". The test for an empty id keeps two URLs that both lack one from
    // matching. An asset that is also in a user album is found in the saved photos first.
    for (const AssetsGroupPtr& group : groups) {
        for (const AssetPtr& asset : group->assets())
            if (asset->assetURL() && (asset->assetURL()->absoluteString() == url->absoluteString() ||
                                      (!wanted.empty() && assetURLIdentifier(*asset->assetURL()) == wanted)))
                return asset;
    }
    return nullptr;
}

void AssetsLibrary::addAssetsGroupAlbumWithName(const std::string& name, GroupResult result, FailureBlock) {
    auto self = shared_from_this();
    deliver([self, name, result = std::move(result)] {
        AssetsGroupPtr made;
        {
            // The name check and the insertion share one lock, so two requests for the same name
            // cannot both make an album. A taken name gives the result handler null; the failure
            // handler is not used.
            std::lock_guard lock(store().mutex);
            bool exists = false;
            for (const AssetsGroupPtr& album : store().albums) exists = exists || album->name() == name;
            if (!exists) {
                made = std::make_shared<AssetsGroup>(name, AssetsGroupAlbum);
                store().albums.push_back(made);
            }
        }
        if (result) result(made);
    });
}

void AssetsLibrary::reset() {
    // Work still queued would otherwise run after the clearing and put its assets into the fresh
    // library. Because of this wait, reset() must not be called from a handler.
    waitUntilIdle();
    std::lock_guard lock(store().mutex);
    // Groups that callers still hold stay alive but are no longer part of the library; the next
    // use makes a new saved-photos album.
    store().savedPhotos.reset();
    store().albums.clear();
    store().faults = {};
    store().addAttempts = 0;
    store().groupEnumerations = 0;
    store().wholeGroupWalks = 0;
}

AssetsGroupPtr AssetsLibrary::savedPhotosGroup() {
    std::lock_guard lock(store().mutex);
    return savedPhotosLocked(store());
}

// Does not look for an album of the same name, so it can make a second one, unlike
// addAssetsGroupAlbumWithName().
AssetsGroupPtr AssetsLibrary::makeAlbum(const std::string& name) {
    auto album = std::make_shared<AssetsGroup>(name, AssetsGroupAlbum);
    std::lock_guard lock(store().mutex);
    store().albums.push_back(album);
    return album;
}

// Sends no change notice itself, unlike removeAsset(). Assets are matched by pointer, not by URL.
void AssetsLibrary::removeAssets(const std::vector<AssetPtr>& assets) {
    std::vector<AssetsGroupPtr> groups = groupsNow();
    for (const AssetsGroupPtr& group : groups) {
        std::lock_guard lock(group->mutex_);
        std::erase_if(group->assets_,
                      [&](const AssetPtr& a) { return std::find(assets.begin(), assets.end(), a) != assets.end(); });
    }
}

AssetPtr AssetsLibrary::addSavedPhoto(Data bytes, std::optional<std::string> filename, std::optional<Date> date) {
    auto asset = newAsset(std::move(bytes), "JPG", std::move(filename));
    if (date) asset->setDate(date);
    auto saved = savedPhotosGroup();
    {
        std::lock_guard lock(saved->mutex_);
        saved->assets_.push_back(asset);
    }
    PhotoLibrary::libraryChanged();
    return asset;
}

bool AssetsLibrary::removeAsset(const AssetPtr& asset) {
    bool removed = false;
    for (const AssetsGroupPtr& group : groupsNow()) {
        std::lock_guard lock(group->mutex_);
        auto& assets = group->assets_;
        const auto before = assets.size();
        assets.erase(std::remove(assets.begin(), assets.end(), asset), assets.end());
        removed = removed || assets.size() != before;
    }
    // One notice goes out however many groups held the asset, and none if it was in no group.
    if (removed) PhotoLibrary::libraryChanged();
    return removed;
}

void AssetsLibrary::setFaults(AssetsLibraryFaults faults) {
    std::lock_guard lock(store().mutex);
    // Replaces the whole set, so a fault left out of the new value is cleared.
    store().faults = std::move(faults);
}

AssetsLibraryFaults AssetsLibrary::faults() {
    std::lock_guard lock(store().mutex);
    // The copy shows what is left of a countdown: after failingAdds was set to 2 and one add
    // failed, it reads 1.
    return store().faults;
}

long AssetsLibrary::addAttempts() {
    std::lock_guard lock(store().mutex);
    return store().addAttempts;
}

long AssetsLibrary::groupEnumerations() {
    std::lock_guard lock(store().mutex);
    return store().groupEnumerations;
}

long AssetsLibrary::wholeGroupWalks() {
    std::lock_guard lock(store().mutex);
    return store().wholeGroupWalks;
}

// Must not be called on the delivery thread: the running handler is itself counted in pending, so
// the wait would never end.
void AssetsLibrary::waitUntilIdle() {
    Store& s = store();
    std::unique_lock lock(s.mutex);
    s.idle.wait(lock, [&] { return s.pending == 0; });
}

bool AssetsLibrary::isDeliveryThread() {
    return store().delivery->isCurrent();
}

void AssetsLibrary::deliverForPhotoLibrary(std::function<void()> work) {
    deliver(std::move(work));
}

}  // namespace pf

namespace pf {

// Turns the folder's files into assets and appends them one by one. A folder that cannot be listed
// gives an empty result, and a file that cannot be read is skipped without ending the rest.
std::vector<AssetPtr> AssetsLibrary::seedFromFolder(const std::string& folder, const AssetsGroupPtr& album) {
    std::vector<AssetPtr> made;
    auto files = FileManager::defaultManager();
    auto names = files->contentsOfDirectoryAtPath(folder);
    if (!names) return made;
    // Plain string order, not numeric: "IMG_10.JPG" comes before "IMG_2.JPG", and capitals before
    // small letters.
    std::sort(names->begin(), names->end());
    const AssetsGroupPtr group = album ? album : savedPhotosGroup();
    for (const std::string& name : *names) {
        const std::string path = folder + "/" + name;
        bool directory = false;
        // Subfolders are passed over, not searched.
        if (!files->fileExistsAtPath(path, &directory) || directory) continue;
        auto bytes = files->contentsAtPath(path);
        if (!bytes) continue;
        std::string extension = pathExtension(name);
        // Upper case lets "clip.mov" match the "MOV" test below and gives its URL the same form as
        // other assets. The unsigned char parameter matters because std::toupper is undefined for
        // negative values.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // A file's asset keeps its identifier in every process that seeds from it, as a library's asset does.
        const std::string h = Digest::hex(DigestAlgorithm::SHA256, std::string_view(path), true);
        // The first 32 hex digits of the digest, cut 8-4-4-4-12 into the shape of a UUID. The path
        // is hashed as spelled, so seeding from "photos" and from "photos/" gives the same file
        // two different identifiers.
        const std::string id = h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
                               "-" + h.substr(20, 12);
        auto asset = newAsset(std::move(*bytes), extension.empty() ? "JPG" : extension, name, id);
        if (extension == "MP4" || extension == "MOV" || extension == "M4V") asset->setType(kAssetTypeVideo);
        asset->setFilePath(path);
        if (auto attributes = files->attributesOfItemAtPath(path)) {
            if (const Value* date = attributes->find(kFileModificationDate); date && date->isDate())
                asset->setDate(*date->date());
        }
        {
            std::lock_guard lock(group->mutex_);
            group->assets_.push_back(asset);
        }
        made.push_back(asset);
    }
    // One notice covers the whole batch, after the last asset is in place.
    if (!made.empty()) PhotoLibrary::libraryChanged();
    return made;
}

}  // namespace pf

namespace pf {

// The list is a snapshot, while the groups in it are the shared ones, so changing their assets
// still needs each group's mutex.
std::vector<AssetsGroupPtr> AssetsLibrary::groupsNow() {
    std::lock_guard lock(store().mutex);
    std::vector<AssetsGroupPtr> groups{savedPhotosLocked(store())};
    groups.insert(groups.end(), store().albums.begin(), store().albums.end());
    return groups;
}

}  // namespace pf
