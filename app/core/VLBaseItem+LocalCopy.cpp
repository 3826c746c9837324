// What an item knows of its copy on the phone, of its transfers and of the
// device's cloud sync, through the local content store's folders.

#include <algorithm>
#include <cctype>

#include "app/core/VLBaseItem.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLLocalContentConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+CloudFolders.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PathUtilities.h"

namespace {

constexpr char kClassName[] = "VLBaseItem";
// The connected device kind whose songs match a local copy of any size.
constexpr long kNASDeviceKind = 3;

struct KindFolders {
    std::string folder;
    const char* temporary;
};

KindFolders foldersOf(const VLBaseItem& item) {
    if (dynamic_cast<const VLVideoItem*>(&item)) return {VLLocalContentManager::moviePath(), kTempMovieFolderName};
    if (dynamic_cast<const VLMusicSongItem*>(&item)) return {VLLocalContentManager::musicPath(), kTempMusicFolderName};
    if (dynamic_cast<const VLPhotoItem*>(&item)) return {VLLocalContentManager::picturePath(), kTempPicturesFolderName};
    if (dynamic_cast<const VLDocumentItem*>(&item))
        return {VLLocalContentManager::documentPath(), kTempDocumentsFolderName};
    return {VLLocalContentManager::otherPath(), kTempOtherFolderName};
}

long connectedDeviceKind() {
    auto connection = VLConnectionServicesProvider::current();
    return connection ? connection->connectedZRVType() : 0;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string VLBaseItem::downloadDestinationURLString() const {
    return pf::stringByAppendingPathComponent(foldersOf(*this).folder,
                                              VLLocalFileNameForURLText(itemUrl().value_or("")));
}

std::string VLBaseItem::tempDownloadDestinationURLString() const {
    KindFolders kind = foldersOf(*this);
    return pf::stringByAppendingPathComponent(pf::stringByAppendingPathComponent(kind.folder, kind.temporary),
                                              VLLocalFileNameForURLText(itemUrl().value_or("")));
}

std::optional<std::string> VLBaseItem::pathToDownloadedItem() const {
    const std::string folder = foldersOf(*this).folder;
    auto manager = pf::FileManager::defaultManager();
    auto entries = manager->contentsOfDirectoryAtPath(folder);
    if (!entries) {
        VLFileLogFrom(kClassName, "pathToDownloadedItem", VLLogLevelDebug, VLLogContextSys,
                      "Error while trying to fetch the available files");
        return std::nullopt;
    }
    auto address = url();
    if (!address) return std::nullopt;
    const std::string stem = pf::stringByDeletingPathExtension(VLLocalFileNameForURLText(*address));
    const bool anySize = contentType() == VLContentMusic && connectedDeviceKind() == kNASDeviceKind;
    for (const std::string& entry : *entries) {
        // The copy or one of its collision names ("Song_1.mp3"), never
        // another title that begins with this one ("Song (Live).mp3").
        if (!VLEntryNameMatchesStem(entry, stem, true)) continue;
        const std::string path = pf::stringByAppendingPathComponent(folder, entry);
        pf::ErrorPtr error;
        auto attributes = manager->attributesOfItemAtPath(path, &error);
        if (!attributes) {
            VLFileLogFrom(kClassName, "pathToDownloadedItem", VLLogLevelError, VLLogContextSys,
                          "Error reading file attributes: %@", error);
            continue;
        }
        if (anySize || (*attributes)[pf::kFileSize].unsignedLongLongValue() == size()) return path;
    }
    return std::nullopt;
}

bool VLBaseItem::isCompletelyDownloaded() const {
    return isLibraryAsset() || pathToDownloadedItem().has_value();
}

bool VLBaseItem::isPartiallyDownloaded() const {
    auto temporary = downloadTempURL();
    return temporary && pf::FileManager::defaultManager()->fileExistsAtPath(*temporary);
}

unsigned long long VLBaseItem::calculateDownloadProgress() const {
    unsigned long long result = size();
    auto path = VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(itemUrl(), VLContentMovie);
    auto manager = pf::FileManager::defaultManager();
    if (path && manager->fileExistsAtPath(*path)) {
        pf::ErrorPtr error;
        auto attributes = manager->attributesOfItemAtPath(*path, &error);
        if (attributes)
            result = (*attributes)[pf::kFileSize].unsignedLongLongValue();
        else
            VLFileLogFrom(kClassName, "calculateDownloadProgress", VLLogLevelError, VLLogContextSys,
                          "Error reading file attributes: %@", error);
    }
    return result;
}

bool VLBaseItem::isExportingToThirdPartyApp() const {
    pf::Dictionary transferred = localStoreServices()->URLsTransferedBetweenApps();
    const std::string* local = transferred["localurl"].string();
    const std::string* remote = transferred["url"].string();
    const std::string downloaded = pathToDownloadedItem().value_or("");
    auto address = url();
    if (isNilOrEmpty(remote ? std::optional<std::string_view>(*remote) : std::nullopt) ||
        isNilOrEmpty(local ? std::optional<std::string_view>(*local) : std::nullopt) || !address || *remote != *address)
        return false;
    const std::string decoded = decodedURLString(*local);
    return endsWith(decoded, *address) || endsWith(decoded, downloaded);
}

bool VLBaseItem::isCloudFileOrFolderItem() const {
    auto address = url();
    if (isLocalContentItem() || !address) return false;
    return isCloudFileOrFolderURL(*address);
}

std::vector<long> VLBaseItem::cloudStoragesItemIsTargettedForSync() const {
    std::vector<long> clouds;
    if (dropboxSyncStat() == 1 || dropboxSyncStat() == 3) clouds.push_back(0);
    if (googleDriveSyncStat() == 1 || googleDriveSyncStat() == 3) clouds.push_back(1);
    return clouds;
}

std::optional<std::vector<long>> VLBaseItem::cloudStoragesItemIsUnderSync() const {
    std::vector<long> clouds;
    if (dropboxSyncStat() == 1) clouds.push_back(0);
    if (googleDriveSyncStat() == 1) clouds.push_back(1);
    return clouds;
}

bool VLBaseItem::isCloudFileOrFolderItemCurrentlyUndeSync() const {
    auto clouds = cloudStoragesItemIsUnderSync();
    return clouds && !clouds->empty();
}

bool VLBaseItem::isCloudFileOrFolderItemTargettedForSync() const {
    return !cloudStoragesItemIsTargettedForSync().empty();
}

bool VLBaseItem::stringHasPrefix(std::string_view string, const std::optional<std::string>& prefix,
                                 bool caseInsensitive) {
    if (!prefix) return false;
    if (!caseInsensitive) return string.substr(0, prefix->size()) == *prefix;
    if (prefix->empty() || string.size() < prefix->size()) return false;
    return std::equal(prefix->begin(), prefix->end(), string.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}
