/*
 * Keeps the store of downloaded files: a folder, a temporary folder and a saved index from URL to
 * local path for each of five content kinds, plus a map of thumbnail URLs. A download asks
 * downloadPathForUrl for a free name, which is reserved, and reports back through
 * indexDownloadedUrl, which records the file and frees the name. The indexes, the reservations and
 * the saved thumbnail map share one mutex. Methods that hold it call others that take it again, so
 * it has to be recursive. Stores are made through create(), which loads the saved state before
 * anyone can use them.
 */
#include "app/core/VLLocalContentManager.h"

#include <array>

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentConstants.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/foundation/NSFileManager_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"

// One row for each content kind: its code, the functions for its paths, and a pointer to the
// member that holds its index. The methods work on a row instead of branching by kind, so a new
// kind needs a row here and an index member.
struct VLLocalContentManager::Kind {
    unsigned long code;
    std::string (*folder)();
    std::string (*tempFolder)();
    std::string (*indexFile)();
    VLLocalContentIndex VLLocalContentManager::*index;
};

namespace {

constexpr char kLocalContentManagerClassName[] = "VLLocalContentManager";

// Guards only the shared pointer below, not the store's contents, which have their own mutex.
std::mutex gLocalContentManagerSharedMutex;
std::shared_ptr<VLLocalContentManager> gLocalContentManagerShared;

/// A thumbnail URL held by the memory cache.
class ThumbnailURL : public pf::Object {
public:
    explicit ThumbnailURL(std::string url) : url(std::move(url)) {}
    std::string url;
};

std::string inBase(const char* folder) {
    return pf::stringByAppendingPathComponent(VLLocalContentManager::basePath(), folder);
}
std::string inIndexFolder(const char* file) {
    return pf::stringByAppendingPathComponent(VLLocalContentManager::indexPath(), file);
}

// A missing or damaged file and an empty dictionary both come back empty. The readable flag is
// what tells them apart, and load uses it to decide whether to write a fresh index.
pf::Dictionary readDictionary(const std::string& path, bool* readable = nullptr) {
    pf::Value plist = pf::PropertyList::propertyListWithContentsOfFile(path);
    if (readable) *readable = plist.isDictionary();
    return plist.isDictionary() ? *plist.dictionary() : pf::Dictionary{};
}

void writeDictionary(const pf::Dictionary& dictionary, const std::string& path) {
    // Atomic: a write cut short (crash, full disk, killed process) leaves the
    // previous file, never a torn one that the next start would replace by
    // an empty index.
    (void)pf::PropertyList::writePropertyList(pf::Value(dictionary), path, pf::PropertyList::Format::XML, true);
}

}  // namespace

// Gives null for a code without a row, such as VLContentFirmware, so callers either check the
// result or first turn firmware into VLContentUnknown. The pointer stays valid because the table
// is never destroyed before the program ends.
const VLLocalContentManager::Kind* VLLocalContentManager::kindForCode(unsigned long contentType) {
    for (const Kind& kind : kinds())
        if (kind.code == contentType) return &kind;
    return nullptr;
}

const std::array<VLLocalContentManager::Kind, 5>& VLLocalContentManager::kinds() {
    using M = VLLocalContentManager;
    // Built on the first call, which the language makes safe across threads, and constant after
    // that.
    static const std::array<M::Kind, 5> table{{
        {VLContentMovie, &M::moviePath, &M::tempMoviePath, &M::movieIndexPath, &M::movieIndex_},
        {VLContentMusic, &M::musicPath, &M::tempMusicPath, &M::musicIndexPath, &M::musicIndex_},
        {VLContentPicture, &M::picturePath, &M::tempPicturePath, &M::pictureIndexPath, &M::pictureIndex_},
        {VLContentDocuments, &M::documentPath, &M::tempDocumentPath, &M::documentIndexPath, &M::documentIndex_},
        {VLContentUnknown, &M::otherPath, &M::tempOtherPath, &M::otherIndexPath, &M::otherIndex_},
    }};
    return table;
}

// ---- Instance

std::shared_ptr<VLLocalContentManager> VLLocalContentManager::sharedInstance() {
    // Held while create() runs, so two threads that ask first get the same store, and neither sees
    // it before it is loaded.
    std::lock_guard lock(gLocalContentManagerSharedMutex);
    // The logger computes its path without the store, so logging while the
    // store is being made never comes back here.
    if (!gLocalContentManagerShared) gLocalContentManagerShared = create();
    return gLocalContentManagerShared;
}

// Passing null drops the shared store, and the next sharedInstance call makes and loads a new one.
// Code that still holds the old store keeps it alive.
void VLLocalContentManager::setSharedInstance(std::shared_ptr<VLLocalContentManager> manager) {
    std::lock_guard lock(gLocalContentManagerSharedMutex);
    gLocalContentManagerShared = std::move(manager);
}

// Loading is a separate step from construction: a store made without it has no folders checked and
// empty indexes.
std::shared_ptr<VLLocalContentManager> VLLocalContentManager::create() {
    auto manager = std::make_shared<VLLocalContentManager>();
    manager->load();
    return manager;
}

VLLocalContentManager::VLLocalContentManager() : localItemsThumbnailUrl_(std::make_shared<pf::Cache>()) {}

// Reads the saved state back in. The folders are made first, because an index that cannot be read
// is written out again straight away and needs its folder.
void VLLocalContentManager::load() {
    std::lock_guard lock(mutex_);
    checkAllPathsAndCreateIfNeeded();
    // Reservations are not saved. They belong to downloads of the current run, and a new load
    // drops them all.
    reservedPaths_.clear();
    for (const Kind& kind : kinds()) {
        bool readable = false;
        pf::Dictionary stored = readDictionary(kind.indexFile(), &readable);
        this->*kind.index = VLLocalContentIndex::fromDictionary(stored);
        // Writes an index file at once where none could be read, so the next start finds a valid
        // one. A file that was read, even an empty one, is left as it is.
        if (!readable) syncIndex(kind);
    }
    // The saved map is kept for writing back, and its text values also fill the memory cache,
    // which is what lookups read. A value that is not text stays in the map but never reaches the
    // cache.
    localItemsThumbUrlStorageData_ = readDictionary(localThumbnailsIndexPath());
    for (const auto& [path, url] : localItemsThumbUrlStorageData_)
        if (const std::string* text = url.string())
            localItemsThumbnailUrl_->setObject(path, std::make_shared<ThumbnailURL>(*text));
}

// ---- Paths

std::string VLLocalContentManager::basePath() {
    // The content lies in the caches folder, which the system may empty, so no method can take an
    // indexed file to be still there.
    return pf::stringByAppendingPathComponent(pf::Home::caches(), kVLLocalContentFolderName);
}
std::string VLLocalContentManager::moviePath() {
    return inBase(kVLLocalContentMovieFolderName);
}
std::string VLLocalContentManager::musicPath() {
    return inBase(kVLLocalContentMusicFolderName);
}
std::string VLLocalContentManager::picturePath() {
    return inBase(kVLLocalContentPictureFolderName);
}
std::string VLLocalContentManager::documentPath() {
    return inBase(kVLLocalContentDocumentFolderName);
}
std::string VLLocalContentManager::otherPath() {
    return inBase(kVLLocalContentOtherFolderName);
}
std::string VLLocalContentManager::tempMoviePath() {
    // Each temporary folder lies inside its kind's folder, so a listing of the kind's folder comes
    // across it and has to treat it apart.
    return pf::stringByAppendingPathComponent(moviePath(), kTempMovieFolderName);
}
std::string VLLocalContentManager::tempMusicPath() {
    return pf::stringByAppendingPathComponent(musicPath(), kTempMusicFolderName);
}
std::string VLLocalContentManager::tempPicturePath() {
    return pf::stringByAppendingPathComponent(picturePath(), kTempPicturesFolderName);
}
std::string VLLocalContentManager::tempDocumentPath() {
    return pf::stringByAppendingPathComponent(documentPath(), kTempDocumentsFolderName);
}
std::string VLLocalContentManager::tempOtherPath() {
    return pf::stringByAppendingPathComponent(otherPath(), kTempOtherFolderName);
}
std::string VLLocalContentManager::indexPath() {
    // The indexes lie outside the caches folder that holds the content. They can outlive the files
    // they name.
    return pf::stringByAppendingPathComponent(pf::Home::library(), kVLLocalContentIndexFolderName);
}
std::string VLLocalContentManager::movieIndexPath() {
    return inIndexFolder(kVLMovieIndexFileName);
}
std::string VLLocalContentManager::musicIndexPath() {
    return inIndexFolder(kVLMusicIndexFileName);
}
std::string VLLocalContentManager::pictureIndexPath() {
    return inIndexFolder(kVLPictureIndexFileName);
}
std::string VLLocalContentManager::documentIndexPath() {
    return inIndexFolder(kVLDocumentIndexFileName);
}
std::string VLLocalContentManager::otherIndexPath() {
    return inIndexFolder(kVLOtherIndexFileName);
}
std::string VLLocalContentManager::localThumbnailsIndexPath() {
    return inIndexFolder(kVLLocalThumbnailsIndexFileName);
}

void VLLocalContentManager::checkAllPathsAndCreateIfNeeded() {
    auto manager = pf::FileManager::defaultManager();
    // The order matters: the base folder comes before the kind folders, and those before the
    // temporary folders inside them.
    for (const std::string& path :
         {basePath(), musicPath(), moviePath(), picturePath(), otherPath(), indexPath(), documentPath(),
          tempMoviePath(), tempMusicPath(), tempPicturePath(), tempDocumentPath(), tempOtherPath()}) {
        pf::ErrorPtr error;
        // A folder that cannot be made is logged and the loop goes on, so one failure does not
        // keep the other kinds from working.
        if (!pathExistsAndCreateIfNeeded(*manager, path, &error))
            VLFileLogFrom(kLocalContentManagerClassName, "checkAllPathsAndCreateIfNeeded", VLLogLevelError,
                          VLLogContextSys, "Could not create: %@", error);
    }
}

// ---- Downloads

VLLocalContentIndex& VLLocalContentManager::indexOf(const Kind& kind) {
    return this->*kind.index;
}

// Tells whether this kind's index names the path. It looks neither at the disk nor at the
// reservations; isFreeCandidate adds those two checks.
bool VLLocalContentManager::isUniquePath(const Kind& kind, const std::string& path) {
    std::lock_guard lock(mutex_);
    return !indexOf(kind).containsPath(path);
}

bool VLLocalContentManager::isUniqueMoviePath(const std::string& path) {
    // The result of kindForCode can be used unchecked here and in the methods below, because each
    // code passed has a row in the table.
    return isUniquePath(*kindForCode(VLContentMovie), path);
}
bool VLLocalContentManager::isUniqueMusicPath(const std::string& path) {
    return isUniquePath(*kindForCode(VLContentMusic), path);
}
bool VLLocalContentManager::isUniquePicturePath(const std::string& path) {
    return isUniquePath(*kindForCode(VLContentPicture), path);
}
bool VLLocalContentManager::isUniqueDocumentPath(const std::string& path) {
    return isUniquePath(*kindForCode(VLContentDocuments), path);
}
bool VLLocalContentManager::isUniqueOtherPath(const std::string& path) {
    return isUniquePath(*kindForCode(VLContentUnknown), path);
}

// Call this with the mutex held, since it reads the reservations without taking it. The path must
// be absent from the index, the reservations and the disk.
bool VLLocalContentManager::isFreeCandidate(const Kind& kind, const std::string& path) {
    // A file that no index names (received from another app, or left by an
    // earlier run) also takes its name: a download must never land on it.
    return isUniquePath(kind, path) && reservedPaths_.count(path) == 0 &&
           !pf::FileManager::defaultManager()->fileExistsAtPath(path);
}

namespace {

/// The firmware destination: `Other` plus the last name of the URL's path.
std::optional<std::string> firmwarePath(const std::string& url) {
    // The name comes from the URL's path alone, so a query does not become part of it. No free
    // name is looked for and nothing is reserved: the same URL always gives the same path, for the
    // temporary file as for the final one.
    auto parsed = pf::URL::URLWithString(url);
    if (!parsed) return std::nullopt;
    return pf::stringByAppendingPathComponent(VLLocalContentManager::otherPath(),
                                              VLLocalFileNameForURLText(parsed->percentEncodedPath()));
}

}  // namespace

// No result means that there is no URL, that the content type has no folder, or that the file has
// already been downloaded and is still there. Otherwise the path returned is reserved for the
// caller.
std::optional<std::string> VLLocalContentManager::downloadPathForUrl(const std::optional<std::string>& url,
                                                                     unsigned long contentType) {
    if (!url) return std::nullopt;
    if (contentType == VLContentFirmware) return firmwarePath(*url);
    const Kind* kind = kindForCode(contentType);
    if (!kind) return std::nullopt;

    // Held from the index lookup to the reservation. If it were let go in between, two downloads
    // could both find the same name free.
    std::lock_guard lock(mutex_);
    VLLocalContentIndex& index = indexOf(*kind);
    if (auto stored = index.pathForURL(*url)) {
        if (pf::FileManager::defaultManager()->fileExistsAtPath(*stored)) return std::nullopt;
        // The copy went away behind the index (the caches folder is
        // purgeable): forget it so that the file can be downloaded again.
        index.removeURL(*url);
        // Saved at once, so a restart does not bring the dropped entry back.
        syncIndex(*kind);
    }
    const std::string folder = kind->folder();
    const std::string name = VLLocalFileNameForURLText(*url);
    const std::string stem = pf::stringByDeletingPathExtension(name);
    const std::string extension = pf::pathExtension(name);
    std::string candidate = pf::stringByAppendingPathComponent(folder, name);
    // The plain name is tried first, then numbers from 1 up. If the plain name is on disk and
    // number 1 is reserved by another download, the result is number 2.
    for (long n = 1; !isFreeCandidate(*kind, candidate); ++n)
        candidate = pf::stringByAppendingPathComponent(folder, VLNumberedFileName(stem, extension, n));
    // Keeps the name from other downloads while no file exists yet. It is freed when
    // indexDownloadedUrl is called with this same path, or by the next load.
    reservedPaths_.insert(candidate);
    return candidate;
}

// Depends only on the URL and the type, with no check of index or disk and no reservation, so
// asking again for the same URL gives the same path.
std::optional<std::string> VLLocalContentManager::tempDownloadPathForUrl(const std::optional<std::string>& url,
                                                                         unsigned long contentType) {
    if (!url) return std::nullopt;
    if (contentType == VLContentFirmware) return firmwarePath(*url);
    const Kind* kind = kindForCode(contentType);
    if (!kind) return std::nullopt;
    return pf::stringByAppendingPathComponent(kind->tempFolder(), VLLocalFileNameForURLText(*url));
}

// Ends what downloadPathForUrl began. It must be called with the path that was handed out, since
// the reservation is freed by that path.
void VLLocalContentManager::indexDownloadedUrl(const std::optional<std::string>& url, unsigned long contentType,
                                               const std::optional<std::string>& localPath) {
    // Firmware has no index of its own and is recorded with the Other files, as its path lies in
    // that folder.
    const Kind* kind = kindForCode(contentType == VLContentFirmware ? VLContentUnknown : contentType);
    if (!kind) return;
    std::string path;
    // Without a given path the plain name in the kind's folder is assumed. A download that
    // received a numbered name therefore has to pass its path, or the wrong file would be looked
    // for.
    if (!isNilOrEmpty(localPath))
        path = *localPath;
    else if (url)
        path = pf::stringByAppendingPathComponent(kind->folder(), VLLocalFileNameForURLText(*url));
    else
        return;

    bool indexed = false;
    {
        std::lock_guard lock(mutex_);
        // Only a file that really exists is recorded. A failed download, or one without a URL,
        // adds no entry, but its reservation is still freed below.
        if (url && pf::FileManager::defaultManager()->fileExistsAtPath(path)) {
            indexOf(*kind).set(*url, path);
            syncIndex(*kind);
            indexed = true;
        }
        reservedPaths_.erase(path);
    }
    // Runs after the mutex is released, so the store is not blocked by the cache. It copies the
    // duration found for the URL to the local path, so that it can be looked up by path later. An
    // indexed item always has a URL, which makes the access below valid.
    if (indexed && contentType == VLContentMusic) {
        auto cache = VLCacheManager::sharedInstance();
        cache->cacheDuration(cache->fetchDurationForUrl(*url), path);
    }
}

// Whole path components are compared, at any depth, so a name that merely contains the name of a
// temporary folder does not count.
bool VLLocalContentManager::isURLATemporaryFile(const std::string& path) {
    for (const std::string& component : pf::pathComponents(path))
        for (const char* temp : {kTempMovieFolderName, kTempMusicFolderName, kTempPicturesFolderName,
                                 kTempDocumentsFolderName, kTempOtherFolderName})
            if (component == temp) return true;
    return false;
}

// Answers from the index alone. The file may be gone, so check that it exists before opening it.
std::optional<std::string> VLLocalContentManager::indexedPathForUrl(const std::string& url, unsigned long contentType) {
    const Kind* kind = kindForCode(contentType == VLContentFirmware ? VLContentUnknown : contentType);
    if (!kind) return std::nullopt;
    std::lock_guard lock(mutex_);
    return indexOf(*kind).pathForURL(url);
}

// ---- Lookups

std::optional<std::string> VLLocalContentManager::pathOfItemWithDictionaryRepresentation(
    const pf::Dictionary& dictionary, unsigned long contentType) {
    std::string folder;
    if (contentType == VLContentUnknown || contentType == VLContentRaw)
        folder = otherPath();
    else if (const Kind* kind = kindForCode(contentType))
        folder = kind->folder();
    auto manager = pf::FileManager::defaultManager();
    auto entries = manager->contentsOfDirectoryAtPath(folder);
    if (!entries) {
        VLFileLogFrom(kLocalContentManagerClassName, "pathOfItemWithDictionaryRepresentation", VLLogLevelDebug,
                      VLLogContextSys, "Error while trying to fetch the available files");
        return std::nullopt;
    }
    const std::string* url = dictionary[kVLBaseItemUrl].string();
    if (!url) return std::nullopt;
    const std::string stem = pf::stringByDeletingPathExtension(VLLocalFileNameForURLText(*url));
    // An item without a size reads as 0, which switches the size check off below.
    const double size = dictionary[kVLBaseItemSize].doubleValue();
    for (const std::string& entry : *entries) {
        // The entry is the copy itself or one of its collision names, never
        // a longer name that merely begins with the stem.
        if (!VLEntryNameMatchesStem(entry, stem, false)) continue;
        const std::string path = pf::stringByAppendingPathComponent(folder, entry);
        pf::ErrorPtr error;
        auto attributes = manager->attributesOfItemAtPath(path, &error);
        if (!attributes) {
            VLFileLogFrom(kLocalContentManagerClassName, "pathOfItemWithDictionaryRepresentation", VLLogLevelError,
                          VLLogContextSys, "Error reading file attributes: %@", error);
            // An entry whose attributes cannot be read is skipped, and a later one may still
            // match.
            continue;
        }
        // The size tells apart copies with colliding names. With two matching entries of 10 and 20
        // bytes, an item of size 20 gets the second, while an item of size 0 gets whichever is
        // listed first.
        if (size == 0 || size == (*attributes)[pf::kFileSize].doubleValue()) return path;
    }
    return std::nullopt;
}

std::optional<std::string> VLLocalContentManager::pathOfItem(VLBaseItem& item, unsigned long contentType) {
    return pathOfItemWithDictionaryRepresentation(item.convertToDictionary(), contentType);
}

// ---- Thumbnails

void VLLocalContentManager::mapThumbnailUrl(const std::optional<std::string>& thumbnailUrl,
                                            const std::optional<std::string>& path) {
    // Updates the cache and the map to be saved, but writes nothing to disk; the mapping lasts
    // past this run only once syncLocalThumbnailUrls has been called.
    if (isNilOrEmpty(thumbnailUrl) || isNilOrEmpty(path)) return;
    localItemsThumbnailUrl_->setObject(*path, std::make_shared<ThumbnailURL>(*thumbnailUrl));
    std::lock_guard lock(mutex_);
    localItemsThumbUrlStorageData_.set(*path, *thumbnailUrl);
}

std::optional<std::string> VLLocalContentManager::thumbnailUrlForLocalItemAtPath(
    const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    // Only the memory cache is asked. A path that is not in it gives nothing, even if the map to
    // be saved still has it.
    auto stored = std::dynamic_pointer_cast<ThumbnailURL>(localItemsThumbnailUrl_->objectForKey(*path));
    if (!stored) return std::nullopt;
    return stored->url;
}

// ---- Removal

void VLLocalContentManager::deleteLocalItemWithPath(const std::optional<std::string>& path) {
    // Called before the file is removed, and also when there is no path, in which case nothing
    // else happens.
    localStoreServices()->removeFromPlaylistSongWithPath(path);
    if (!path) return;
    pf::ErrorPtr error;
    // A failed removal is only logged and the path still leaves the indexes. This also clears the
    // entry of a file that was already gone.
    if (!pf::FileManager::defaultManager()->removeItemAtPath(*path, &error))
        VLFileLogFrom(kLocalContentManagerClassName, "deleteLocalItemWithPath", VLLogLevelDebug, VLLogContextSys,
                      "File deletion failed with error: %@", error);
    unregisterPath(path);
}

void VLLocalContentManager::deleteLocalitem(const VLBaseItem& item) {
    deleteLocalItemWithPath(item.itemUrl());
}

void VLLocalContentManager::unregisterPath(const std::optional<std::string>& path) {
    if (!path) return;
    std::lock_guard lock(mutex_);
    // The kind of a path is not known here, so it is taken out of all the indexes, and then all of
    // them are saved.
    for (const Kind& kind : kinds()) indexOf(kind).removePath(*path);
    for (const Kind& kind : kinds()) syncIndex(kind);
}

bool VLLocalContentManager::removeAllFirmwareFiles() {
    auto manager = pf::FileManager::defaultManager();
    const std::string folder = otherPath();
    pf::ErrorPtr error;
    auto entries = manager->contentsOfDirectoryAtPath(folder, &error);
    if (!entries) {
        VLFileLogFrom(kLocalContentManagerClassName, "removeAllFirmwareFiles", VLLogLevelDebug, VLLogContextSys,
                      "An error appeared when deleting Firmware: %@", error);
        // False means only that the folder could not be listed. A single file that cannot be
        // removed does not change the result.
        return false;
    }
    const std::string_view prefix = kVLFirmwareFilePrefix;
    const std::string_view suffix = kVLFirmwareFileSuffix;
    for (const std::string& entry : *entries) {
        const std::string path = pf::stringByAppendingPathComponent(folder, entry);
        bool isDirectory = false;
        if (!manager->fileExistsAtPath(path, &isDirectory) || isDirectory) continue;
        // The length check comes first: it keeps the comparison of the ending within the entry,
        // and keeps one stretch of text from serving as both prefix and suffix. With prefix "ab"
        // and suffix "ba", the entry "aba" would pass both comparisons, but its 3 characters are
        // fewer than 4.
        if (entry.size() < prefix.size() + suffix.size() || entry.compare(0, prefix.size(), prefix) != 0 ||
            entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        (void)manager->removeItemAtPath(path);
        unregisterPath(path);
    }
    return true;
}

// ---- Persistence

void VLLocalContentManager::syncIndex(const Kind& kind) {
    std::lock_guard lock(mutex_);
    writeDictionary(indexOf(kind).toDictionary(), kind.indexFile());
}

void VLLocalContentManager::syncMovieIndex() {
    syncIndex(*kindForCode(VLContentMovie));
}
void VLLocalContentManager::syncMusicIndex() {
    syncIndex(*kindForCode(VLContentMusic));
}
void VLLocalContentManager::syncPictureIndex() {
    syncIndex(*kindForCode(VLContentPicture));
}
void VLLocalContentManager::syncDocumentIndex() {
    syncIndex(*kindForCode(VLContentDocuments));
}
void VLLocalContentManager::syncOtherIndex() {
    syncIndex(*kindForCode(VLContentUnknown));
}

// The place where new thumbnail mappings reach the disk; those made since the last call are lost
// if the app ends first.
void VLLocalContentManager::syncLocalThumbnailUrls() {
    std::lock_guard lock(mutex_);
    writeDictionary(localItemsThumbUrlStorageData_, localThumbnailsIndexPath());
}

// Each step takes the mutex for itself, so a change made by another thread in between can be in
// one file and not in another. The thumbnail map depends on this call most, since mapThumbnailUrl
// does not save, while indexDownloadedUrl and unregisterPath save the indexes as they change them.
void VLLocalContentManager::persistInformation() {
    syncLocalThumbnailUrls();
    syncDocumentIndex();
    syncMovieIndex();
    syncMusicIndex();
    syncPictureIndex();
    syncOtherIndex();
}
