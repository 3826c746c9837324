// Local folders as items of the item model, for the browse screens of the
// phone's own content and for uploading a local folder. Main thread only:
// the items are made in the main context.

#include <algorithm>

#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/URL.h"

namespace {

using Items = std::vector<std::shared_ptr<VLBaseItem>>;

// A missing folder and an empty one both stand for the top of the local store, so a caller can
// pass on an unset value as it is.
std::string folderToList(const std::optional<std::string>& folder) {
    return isNilOrEmpty(folder) ? VLLocalContentManager::basePath() : *folder;
}

// Gives nothing both when the attributes could not be read and when the value under the key is not
// a date. orderFiles copes with such undated items.
std::optional<pf::Date> dateAttribute(const std::optional<pf::Dictionary>& attributes, const char* key) {
    if (!attributes) return std::nullopt;
    if (const pf::Date* d = (*attributes)[key].date()) return *d;
    return std::nullopt;
}

// Unreadable attributes count as size 0, so a caller cannot tell them from an empty file.
unsigned long long sizeAttribute(const std::optional<pf::Dictionary>& attributes) {
    return attributes ? (*attributes)[pf::kFileSize].unsignedLongLongValue() : 0;
}

// The folder decides before the file name does: a path that holds "Content/Music" gives
// VLContentMusic whatever its extension. The markers are looked for anywhere in the path and the
// first one in the list that is found wins. The name is asked only when no marker is found.
unsigned long temporaryContentType(const std::string& path) {
    for (auto [marker, code] :
         {std::pair{"Content/Documents", VLContentDocuments}, std::pair{"Content/Photos", VLContentPicture},
          std::pair{"Content/Videos", VLContentMovie}, std::pair{"Content/Music", VLContentMusic},
          std::pair{"Content/Other", VLContentUnknown}})
        if (path.find(marker) != std::string::npos) return code;
    return contentTypeForFileName(path);
}

/// A download request of the queue writes this temporary file.
bool requestMatches(const std::optional<std::string>& requestURL, const std::string& fileName) {
    // An empty request or an empty file name matches nothing, so an item without a URL is never
    // paired with a request.
    if (isNilOrEmpty(requestURL) || fileName.empty()) return false;
    auto url = pf::URL::URLWithString(*requestURL);
    if (!url) return false;
    const std::string path = url->path();
    if (!path.empty() && pf::lastPathComponent(path) == fileName) return true;
    // The name may also stand at the end of the query, and there it is compared in its encoded
    // form. With the query "path=/a/clip.mp4" the last component is "clip.mp4" and matches that
    // file; with "file=clip.mp4" there is no slash, the component is the whole text, and it does
    // not match.
    auto query = url->query();
    return query && !query->empty() && pf::lastPathComponent(*query) == encodedURLString(fileName);
}

/// A file of a local folder as an item of its content type, from its attributes read once.
std::shared_ptr<VLBaseItem> localFileWithAttributes(const std::string& element, const std::string& path,
                                                    unsigned long contentType,
                                                    const std::optional<pf::Dictionary>& attributes) {
    const auto created = dateAttribute(attributes, pf::kFileCreationDate);
    const auto size = sizeAttribute(attributes);
    std::shared_ptr<VLBaseItem> item;
    // The content type picks the item class. A code outside these five gives null, so callers must
    // check the result before using it.
    switch (contentType) {
        case VLContentUnknown:
            item = VLOtherItem::otherItemWithId(std::nullopt, element, path, created, size);
            break;
        case VLContentMovie:
            item = VLVideoItem::videoItemWithId(std::nullopt, element, path, created, 0, size, std::nullopt,
                                                std::string(), std::nullopt);
            break;
        case VLContentMusic:
            item = VLMusicSongItem::musicItemWithId(std::nullopt, element, path, created, 0, size);
            break;
        case VLContentPicture:
            item = VLPhotoItem::photoItemWithId(std::nullopt, element, path, path, created, 0, size);
            break;
        case VLContentDocuments:
            item = VLDocumentItem::documentItemWithId(std::nullopt, element, path, created, 0, size);
            break;
        default:
            return nullptr;
    }
    if (item) item->setIsLocalContentItem(true);
    return item;
}

}  // namespace

// Reads the attributes itself. The listings that need the dates or size again afterwards read them
// once and call localFileWithAttributes directly.
std::shared_ptr<VLBaseItem> VLLocalContentManager::getLocalFileWithElement(const std::string& element,
                                                                           const std::string& path,
                                                                           unsigned long contentType) {
    return localFileWithAttributes(element, path, contentType,
                                   pf::FileManager::defaultManager()->attributesOfItemAtPath(path));
}

// Folders come first and files after them, each group sorted by itself. Running downloads found in
// a temporary folder are mixed in with the finished files and sorted among them.
Items VLLocalContentManager::fetchLocalContentInFolder(const std::optional<std::string>& folder, long orderMode,
                                                       long criteria) {
    auto manager = pf::FileManager::defaultManager();
    const std::string listed = folderToList(folder);
    Items folders;
    Items files;
    auto entries = manager->contentsOfDirectoryAtPath(listed);
    // A folder that cannot be read gives an empty list, the same as a folder with nothing in it.
    if (!entries) return {};
    // Pairs the name of each temporary folder with the function that gives its full path. The name
    // only picks the row; the folder that is read is the one the function returns.
    const std::pair<const char*, std::string (*)()> temporaryFolders[] = {
        {kTempMovieFolderName, &VLLocalContentManager::tempMoviePath},
        {kTempMusicFolderName, &VLLocalContentManager::tempMusicPath},
        {kTempPicturesFolderName, &VLLocalContentManager::tempPicturePath},
        {kTempDocumentsFolderName, &VLLocalContentManager::tempDocumentPath},
        {kTempOtherFolderName, &VLLocalContentManager::tempOtherPath},
    };
    // The kind folders' paths are found once a listing, not once a file.
    unsigned long folderCode = 0;
    // Compares the folder as passed in, not the resolved one, so a missing folder equals none of
    // these paths and the code stays 0. The match is on the exact text. The Other folder has no
    // branch, so its files are typed by their names.
    if (folder == moviePath())
        folderCode = VLContentMovie;
    else if (folder == musicPath())
        folderCode = VLContentMusic;
    else if (folder == picturePath())
        folderCode = VLContentPicture;
    else if (folder == documentPath())
        folderCode = VLContentDocuments;
    for (const std::string& entry : *entries) {
        const std::string path = pf::stringByAppendingPathComponent(listed, entry);
        bool isDirectory = false;
        // An entry can vanish between the listing and this check, for example when a download is
        // moved to its final place.
        if (!manager->fileExistsAtPath(path, &isDirectory)) continue;
        if (isDirectory) {
            auto temporary = std::find_if(std::begin(temporaryFolders), std::end(temporaryFolders),
                                          [&](const auto& t) { return entry == t.first; });
            // A temporary folder is not shown as a folder: its running downloads take its place in
            // the list. They go to the files, not the folders, so that they are ordered with the
            // other files.
            if (temporary != std::end(temporaryFolders)) {
                Items running = getLocalTemporaryContentInFolder(temporary->second());
                files.insert(files.end(), running.begin(), running.end());
            } else if (auto item = VLFolderItem::folderWithName(entry, path)) {
                item->setIsLocalContentItem(true);
                folders.push_back(item);
            }
            continue;
        }
        // Without a mapped thumbnail the file's own path is used, so the thumbnail URL of these
        // items is always set.
        auto thumbnail = thumbnailUrlForLocalItemAtPath(path).value_or(path);
        // Inside a kind's folder the folder settles the type: in the movie folder each file
        // becomes a video item, even one whose extension says otherwise. A code of 0 means no kind
        // folder was matched, and the name decides.
        const unsigned long code = folderCode ? folderCode : contentTypeForFileName(path);
        auto attributes = manager->attributesOfItemAtPath(path);
        auto item = localFileWithAttributes(entry, path, code, attributes);
        if (!item) continue;
        item->setIsLocalContentItem(true);
        item->setFileCreationDate(dateAttribute(attributes, pf::kFileCreationDate));
        item->setLastModifiedDate(dateAttribute(attributes, pf::kFileModificationDate));
        item->setExtensionName(pf::pathExtension(item->itemUrl().value_or("")));
        item->setThumbUrl(thumbnail);
        item->setSize(sizeAttribute(attributes));
        files.push_back(item);
    }
    // The two groups are sorted apart because folders go by name alone while files follow the
    // criteria. Putting them in one list before sorting would lose the rule that folders lead.
    Items result = orderFolders(std::move(folders), orderMode, criteria);
    Items orderedFiles = orderFiles(std::move(files), orderMode, criteria);
    result.insert(result.end(), orderedFiles.begin(), orderedFiles.end());
    return result;
}

// Lists only files that a request in the download queue is writing. Each file is first made into
// an item with its download state, then kept if a request matches; a temporary file left without a
// request does not appear.
Items VLLocalContentManager::getLocalTemporaryContentInFolder(const std::string& folder) {
    auto manager = pf::FileManager::defaultManager();
    const std::string listed = folderToList(folder);
    auto entries = manager->contentsOfDirectoryAtPath(listed);
    if (!entries) return {};
    auto services = localStoreServices();
    Items result;
    for (const std::string& entry : *entries) {
        const std::string path = pf::stringByAppendingPathComponent(listed, entry);
        bool isDirectory = false;
        // Subfolders are skipped, not searched.
        if (!manager->fileExistsAtPath(path, &isDirectory) || isDirectory) continue;
        auto attributes = manager->attributesOfItemAtPath(path);
        auto item = localFileWithAttributes(entry, path, temporaryContentType(path), attributes);
        if (!item) continue;
        const std::string itemUrl = item->itemUrl().value_or("");
        item->setIsLocalContentItem(true);
        item->setDownloading(true);
        item->setDownloadTempURL(itemUrl);
        item->setLastModifiedDate(dateAttribute(attributes, pf::kFileModificationDate));
        item->setExtensionName(pf::pathExtension(itemUrl));
        bool elsewhere = false;
        // Only videos are looked up. One counts as started elsewhere when the query with false
        // finds no download and the same query with true finds one; items of other kinds get
        // false.
        if (std::dynamic_pointer_cast<VLVideoItem>(item))
            elsewhere = !services->hasHostedDownloadForTemporaryItemWithURL(itemUrl, false) &&
                        services->hasHostedDownloadForTemporaryItemWithURL(itemUrl, true);
        item->setDownloadStartedOnAnotherDevice(elsewhere);
        // Until here the size is that of the partial file. A matching record replaces it with the
        // size stored for the download: with 3 MB on disk and 40 MB in the record, the item says
        // 40 MB. Without a matching record the size on disk stays. There is no break, so the last
        // matching record wins.
        for (const VLDownloadRecordInfo& record : services->fetchAllDatabaseDownloadsIgnoreDevice()) {
            if (record.tempItemURL != itemUrl) continue;
            item->setDownloadStartedOnWAN(record.isHostedVideoDownload);
            // A record that has no item data, or no "size" in it, sets the size to 0 and does not
            // keep the size on disk.
            unsigned long long size = 0;
            if (record.downloadingItem)
                if (auto number = numberForKey(*record.downloadingItem, "size")) size = number->unsignedLongLongValue();
            item->setSize(size);
        }
        const std::string fileName = pf::lastPathComponent(item->url().value_or(""));
        for (const auto& requestURL : services->downloadQueueRequestURLs()) {
            if (!requestMatches(requestURL, fileName)) continue;
            // The only place where an item enters the result. The break after it keeps a file from
            // being listed twice when two requests match its name.
            result.push_back(item);
            break;
        }
    }
    return result;
}

// A plain listing in the order the directory gives: no sorting, no download state and no folder
// items.
Items VLLocalContentManager::fetchContentOfSandBoxedFolder(const std::optional<std::string>& folder) {
    auto manager = pf::FileManager::defaultManager();
    const std::string listed = folderToList(folder);
    auto entries = manager->contentsOfDirectoryAtPath(listed);
    if (!entries) return {};
    Items result;
    for (const std::string& entry : *entries) {
        const std::string path = pf::stringByAppendingPathComponent(listed, entry);
        if (!manager->fileExistsAtPath(path)) continue;
        // The name alone sets the type here, even inside a kind's folder, unlike in
        // fetchLocalContentInFolder.
        auto item = getLocalFileWithElement(entry, path, contentTypeForFileName(path));
        if (!item) continue;
        if (auto video = std::dynamic_pointer_cast<VLVideoItem>(item)) {
            double duration = VLCacheManager::sharedInstance()->fetchDurationForUrl(path);
            // A duration of 0 or less counts as unknown and leaves the item's own value alone.
            if (duration > 0) video->setDuration(duration);
        }
        // There is no fallback to the file's path here, so an item without a mapped thumbnail gets
        // none.
        item->setThumbUrl(thumbnailUrlForLocalItemAtPath(path));
        result.push_back(item);
    }
    return result;
}

// Criteria 1 sorts by name and 3 by size; any other value sorts by the date of last change.
Items VLLocalContentManager::orderFiles(Items files, long orderMode, long criteria) {
    // Any mode other than 1 sorts downwards.
    const bool ascending = orderMode == 1;
    auto before = [&](const std::shared_ptr<VLBaseItem>& a, const std::shared_ptr<VLBaseItem>& b) {
        // Names are compared byte by byte, so capitals come before small letters: "Zebra" stands
        // before "apple".
        if (criteria == 1) return a->name().value_or("") < b->name().value_or("");
        if (criteria == 3) return a->size() < b->size();
        auto da = a->lastModifiedDate(), db = b->lastModifiedDate();
        // An undated item counts as earlier than a dated one, and two undated items count as
        // equal. This keeps the order consistent, which the sort needs. Upwards the undated items
        // come first, downwards last.
        if (!da || !db) return !da && db.has_value();
        return da->timeIntervalSinceReferenceDate() < db->timeIntervalSinceReferenceDate();
    };
    // Downwards the arguments are swapped rather than the result negated. Negating would call two
    // equal items each before the other, which std::stable_sort does not allow. Swapping also
    // keeps equal items in the order they came in.
    std::stable_sort(files.begin(), files.end(),
                     [&](const auto& a, const auto& b) { return ascending ? before(a, b) : before(b, a); });
    return files;
}

// Folders are ordered by name whatever the criteria, so sorting files by size or date leaves the
// folders alphabetical. An item that is not a folder item counts as having an empty name and sorts
// first.
Items VLLocalContentManager::orderFolders(Items folders, long orderMode, long /*criteria*/) {
    auto nameOf = [](const std::shared_ptr<VLBaseItem>& item) {
        auto folder = std::dynamic_pointer_cast<VLFolderItem>(item);
        return folder ? folder->folderName().value_or("") : std::string();
    };
    std::stable_sort(folders.begin(), folders.end(),
                     [&](const auto& a, const auto& b) { return nameOf(a) < nameOf(b); });
    // Only mode 2 turns the folders round. Reversing the finished list also reverses folders with
    // equal names.
    if (orderMode == 2) std::reverse(folders.begin(), folders.end());
    return folders;
}
