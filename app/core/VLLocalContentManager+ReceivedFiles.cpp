// Files other apps hand over: moved from where they wait (Documents/Inbox)
// into their kind's folder under a free name. They become plain local files,
// not download index entries.

#include <algorithm>
#include <cctype>

#include "app/core/VLContentTypes.h"
#include "app/core/VLLocalContentConstants.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLLocalFileName.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/URL.h"

namespace {

void logMoveFailure(const pf::ErrorPtr& error) {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "moving received item locally failed: %@", error);
}

// A missing error counts as not taken, so moveReceivedFileFromURL gives up instead of trying
// further names for a failure it knows nothing about.
bool destinationTaken(const pf::ErrorPtr& error) {
    return error && error->code() == pf::kFileWriteFileExistsError;
}

}  // namespace

// Gives the kind folder for a file, judged by its name only; the file is not opened. A name of no
// known kind goes to the Other folder, so the result is empty only when there is no path.
std::optional<std::string> VLLocalContentManager::getLocalPathForSpecificItemPath(
    const std::optional<std::string>& path) {
    if (!path) return std::nullopt;
    std::string lower = *path;
    // Lowering the case makes "CLIP.MP4" and "clip.mp4" land in the same folder. The cast to
    // unsigned char is needed because tolower is undefined for negative values, which bytes above
    // 127 can be in a plain char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    switch (contentTypeForFileName(lower)) {
        case VLContentMovie:
            return moviePath();
        case VLContentMusic:
            return musicPath();
        case VLContentPicture:
            return picturePath();
        case VLContentDocuments:
            return documentPath();
        default:
            return otherPath();
    }
}

// Returns the path the file ended up at, or nothing if it could not be moved, in which case the
// failure is logged.
std::optional<std::string> VLLocalContentManager::moveReceivedFileFromURL(const pf::URL& url) {
    const std::string source = url.path();
    auto folder = getLocalPathForSpecificItemPath(source);
    if (!folder) return std::nullopt;
    const std::string name = VLLocalFileNameForURLText(pf::lastPathComponent(source));
    const std::string stem = pf::stringByDeletingPathExtension(name);
    const std::string extension = pf::pathExtension(name);
    auto manager = pf::FileManager::defaultManager();

    // Name and move together under the lock, and the move never replaces:
    // a second file of the same name, or one that appears meanwhile, takes
    // the next free name instead of failing or overwriting the first.
    std::lock_guard lock(mutex_);
    // Number 0 stands for the plain name, later numbers for numbered ones. If the plain name and
    // number 1 are taken, the file gets number 2. Only a taken name leads to another round; any
    // other failure, such as a missing source, ends the loop.
    for (long n = 0;; ++n) {
        const std::string destination =
            pf::stringByAppendingPathComponent(*folder, n == 0 ? name : VLNumberedFileName(stem, extension, n));
        if (manager->fileExistsAtPath(destination)) continue;
        pf::ErrorPtr error;
        if (manager->moveItemAtPath(source, destination, &error)) return destination;
        if (destinationTaken(error)) continue;
        logMoveFailure(error);
        return std::nullopt;
    }
}

// Returns at once and moves the file on a background queue. The store must be owned by a shared
// pointer, since shared_from_this needs one; the captured pointer keeps it alive until the move is
// done.
void VLLocalContentManager::moveToLocalContentFileFromURL(const std::shared_ptr<pf::URL>& url, bool show) {
    if (!url) return;
    auto self = shared_from_this();
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Low).async([self, url, show] {
        if (!self->moveReceivedFileFromURL(*url) || !show) return;
        // Showing the folder is left to the main queue and happens only after a successful move.
        // It passes the URL the file came from, not its new path.
        pf::DispatchQueue::main().async([url] {
            localStoreServices()->showLocalContentSubfolderWithFileURLFrom3rdPartyApps(url->absoluteString());
        });
    });
}

// Works on the calling thread and returns when all entries have been tried. A file that cannot be
// moved is passed over and the rest still go on.
void VLLocalContentManager::moveItemsFromDocumentsInboxToLocalContent() {
    const std::string inbox = pf::stringByAppendingPathComponent(pf::Home::documents(), kVLDocumentsInboxFolderName);
    auto entries = pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(inbox);
    if (!entries) return;
    for (const std::string& entry : *entries)
        if (auto url = pf::URL::fileURLWithPath(pf::stringByAppendingPathComponent(inbox, entry), false))
            (void)moveReceivedFileFromURL(*url);
}
