/*
 * Gathers helpers that keep no state between calls: free space, backup exclusion, naming and
 * ranking of content types, and debug notifications. Naming and ranking look a type up in the same
 * constant table through kindOf, so a row added there serves both. The two file helpers report
 * failure through their result, 0 or false.
 */
#include "app/foundation/VLUtils.h"

#include <limits>

#include "app/core/VLContentTypes.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/LocalNotification.h"

namespace {

// One row ties a content type to both its name and its rank, so the two can't drift apart.
struct FavoriteKind {
    unsigned long contentType;
    const char* name;
    long long priority;
};

// Sorts after the last placed rank, 14, and after a rank added later.
constexpr long long kUnplacedPriority = std::numeric_limits<long long>::max();

// In favourites order.
constexpr FavoriteKind kFavoriteKinds[] = {
    {VLContentTypeRootView, "Views", 0},
    {VLContentMovie, "Videos", 1},
    {VLContentTypeVideoAlbum, "Video Albums", 2},
    {VLContentPicture, "Photos", 3},
    {VLContentTypePhotoAlbums, "Photo Albums", 4},
    {VLContentTypePhotoPlaylist, "Photo Playlists", 5},
    {VLContentMusic, "Music", 6},
    {VLcontentAlbum, "Music Albums", 7},
    {VLContentArtist, "Music Artists", 8},
    {VLContentGenre, "Music Genres", 9},
    {VLContentPlaylist, "Music Playlists", 10},
    {VLContentDocuments, "Documents", 11},
    {VLContentTypeDocumentAlbums, "Documents Albums", 12},
    {VLContentFolder, "Folders", 13},
    {VLContentUnknown, "Other", 14},
    {VLContentMediaLibrary, "Media Library", kUnplacedPriority},
    {VLContentMediaLibraryAlbumDetails, "Media Library", kUnplacedPriority},
};

// Null means the type has no row, and each caller then supplies its own fallback. The rows are
// static, so the pointer stays valid.
const FavoriteKind* kindOf(unsigned long contentType) {
    for (const FavoriteKind& kind : kFavoriteKinds) {
        if (kind.contentType == contentType) return &kind;
    }
    return nullptr;
}

}  // namespace

std::uint64_t VLUtils::getFreeDiskSpace() {
    auto folders =
        pf::SearchPathForDirectoriesInDomains(pf::SearchPathDirectory::Document, pf::SearchPathDomainMask::User);
    // back() needs a non-empty list. A caller can't tell this 0 from a full disk.
    if (folders.empty()) return 0;
    auto attributes = pf::FileManager::defaultManager()->attributesOfFileSystemForPath(folders.back());
    if (!attributes) return 0;
    return (*attributes)[pf::kFileSystemFreeSize].unsignedLongLongValue();
}

bool VLUtils::addSkipBackupAttributeToItemAtURL(const pf::URL& url) {
    // Checked first so that a missing item returns quietly, without the log line a failed
    // attribute write leaves.
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(url.path())) return false;
    pf::ErrorPtr error;
    if (url.setResourceValue(true, pf::kURLIsExcludedFromBackupKey, &error)) return true;
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "Error excluding %@ from backup %@", url.lastPathComponent(), error);
    return false;
}

std::string VLUtils::nameForContentType(unsigned long contentType) {
    if (const FavoriteKind* kind = kindOf(contentType)) return kind->name;
    return pf::format("NOT CATEGORIZED %@", stringFromContentType(contentType));
}

long long VLUtils::favoritesSortingPriorityForContentType(unsigned long contentType) {
    const FavoriteKind* kind = kindOf(contentType);
    // The Media Library types have a row yet get the same value as a type with none, so this
    // number alone can't order them among themselves.
    return kind ? kind->priority : kUnplacedPriority;
}

void VLUtils::postLocalNotificationWithMessage(const std::string& message, long badgeNumber,
                                               const std::optional<std::string>& soundName, pf::Date fireDate) {
    pf::LocalNotification notification;
    notification.fireDate = fireDate;
    notification.timeZone = pf::TimeZone::defaultTimeZone();
    notification.alertAction = "View Details";
    notification.applicationIconBadgeNumber = badgeNumber;
    notification.alertBody = pf::format("DEBUG: %@", message);
    // With no name given, the notification keeps the sound it was constructed with.
    if (soundName) notification.soundName = *soundName;
    pf::Application::sharedApplication()->scheduleLocalNotification(notification);
}
