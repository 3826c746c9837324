// The data manager's documents, download booking, file reachability,
// folder stack and slideshow pictures.

#include <cmath>

#include "app/content/VLDataManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kDataRoot[] = "/static/Data/";
constexpr unsigned long kDocumentContentType = 4;
// The download callback's keys.
constexpr char kSuccessKey[] = "success";
constexpr char kDownloadPathKey[] = "DownloadPath";
constexpr char kUrlKey[] = "Url";

void post(const char* name, pf::Dictionary userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, userInfo);
}

void postAvailable(const std::string& path) {
    post(kVLDocumentBecameAvailableNotification, {{kVLDocumentPathKey, path}});
}

void postNotAvailable(const std::optional<std::string>& path) {
    pf::Dictionary info;
    if (path) info.set(kVLDocumentPathKey, *path);
    post(kVLDocumentNotAvailableNotification, std::move(info));
}

std::shared_ptr<VLDataManagerServices> documentServices() {
    return VLDataManagerServicesProvider::required();
}

}  // namespace

// The item and the dictionary take the same road; only the local-copy
// look-up differs.
namespace {

// Sources are tried in a fixed order: the log file, the document cache, the local copy, then the
// network, and the first hit ends the search. Early answers are posted before this returns; a
// started download is answered later through documentFecthedWithresult. localCopy is called here
// and not kept, which is why the callers may capture their arguments by reference.
void makeDocumentAvailable(VLDataManager& manager, const std::optional<std::string>& url,
                           const std::function<std::optional<std::string>()>& localCopy) {
    // Nothing to look for: a clear answer rather than silence.
    if (!url || url->empty()) {
        postNotAvailable(std::nullopt);
        return;
    }
    if (*url == LogFileName()) {
        postAvailable(*url);
        return;
    }
    auto cache = VLCacheManager::sharedInstance();
    if (std::optional<std::string> cached = cache->pathForCachedDocumentAtUrl(*url)) {
        postAvailable(*cached);
        return;
    }
    if (std::optional<std::string> local = localCopy()) {
        postAvailable(*local);
        return;
    }
    std::string downloadPath = cache->downloadPathForDocumentAtUrl(*url);
    auto network = documentServices();
    // The callback holds only a weak reference, so a pending download does not keep the manager
    // alive, and a result that arrives after its end is dropped without a notification.
    // weak_from_this needs a manager owned by a shared_ptr.
    std::weak_ptr<VLDataManager> weak = manager.weak_from_this();
    bool started = network && network->fetchDocumentForUrl(*url, downloadPath, [weak](const pf::Dictionary& result) {
        if (auto self = weak.lock()) self->documentFecthedWithresult(result);
    });
    // Not connected: the request is never made, so say so now.
    if (!started) postNotAvailable(downloadPath);
}

}  // namespace

void VLDataManager::fetchAndCacheDocument(const VLBaseItemPtr& item) {
    if (!item) {
        postNotAvailable(std::nullopt);
        return;
    }
    makeDocumentAvailable(*this, item->url(), [&item]() -> std::optional<std::string> {
        return VLLocalContentManager::sharedInstance()->pathOfItem(*item, kDocumentContentType);
    });
}

void VLDataManager::fetchAndCacheDocumentDictionary(const pf::Dictionary& dictionary) {
    const pf::Value& url = dictionary["url"];
    std::optional<std::string> text;
    if (const std::string* s = url.string()) text = *s;
    makeDocumentAvailable(*this, text, [&dictionary]() -> std::optional<std::string> {
        pf::Dictionary copy = dictionary;
        return VLLocalContentManager::sharedInstance()->pathOfItemWithDictionaryRepresentation(copy,
                                                                                               kDocumentContentType);
    });
}

// Runs when a download started by makeDocumentAvailable reports back. The cache is told in both
// outcomes and before the notification, so the index is up to date by the time observers run. A
// success flag without both path and address is handled as a failure.
void VLDataManager::documentFecthedWithresult(const pf::Dictionary& result) {
    std::optional<std::string> path, url;
    if (const std::string* s = result[kDownloadPathKey].string()) path = *s;
    if (const std::string* s = result[kUrlKey].string()) url = *s;
    auto cache = VLCacheManager::sharedInstance();
    if (result[kSuccessKey].boolValue() && path && url) {
        cache->indexDownloadedDocument(path, url);
        post(kVLDocumentBecameAvailableNotification, {{kVLDocumentPathKey, *path}, {kVLDocumentUrlKey, *url}});
        return;
    }
    cache->indexDownloadedDocument(std::nullopt, url);
    postNotAvailable(path);
}

// Books the end of a download, finished or cancelled: first the progress, then the downloading
// flags, then the work that waits for an empty queue. An item whose address fits neither its
// temporary file nor its real address is left untouched.
void VLDataManager::downloadFinishedForItem(const VLBaseItemPtr& item) {
    if (!item) return;
    auto network = documentServices();
    std::optional<std::string> itemUrl = item->itemUrl();
    std::optional<std::string> realURL = itemUrl;
    if (itemUrl && VLLocalContentManager::isURLATemporaryFile(*itemUrl)) {
        // For a temporary file the real address has to come from the download record. Without a
        // record or services realURL stays empty, and the item then passes the test below only if
        // its address equals downloadTempURL.
        realURL.reset();
        std::optional<VLDownloadRecordURLs> record =
            network ? network->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(*itemUrl) : std::nullopt;
        if (record) realURL = record->hostedVideoDownload ? record->videoItemURL : record->itemURL;
    }
    std::optional<std::string> tempURL = item->downloadTempURL();
    // For an address that is not a temporary file, realURL is itemUrl itself, so the item passes
    // here. An empty optional never equals a filled one, so a missing tempURL or realURL cannot
    // match.
    if (!itemUrl || (itemUrl != tempURL && itemUrl != realURL)) return;

    if (dynamic_cast<VLVideoItem*>(item.get()) && network && network->isConnectedToNASDevice()) {
        auto files = pf::FileManager::defaultManager();
        if (tempURL && files->fileExistsAtPath(*tempURL)) {
            pf::ErrorPtr error;
            std::optional<pf::Dictionary> attributes = files->attributesOfItemAtPath(*tempURL, &error);
            if (!attributes) {
                VLFileLog(VLLogLevelError, VLLogContextSys, "Error reading file attributes: %@",
                          error ? error->localizedDescription() : std::string());
            } else {
                unsigned long long fileSize = (*attributes)[pf::kFileSize].unsignedLongLongValue();
                // Both numbers are integers, so 700 of 1400 gives 0 and 1400 of 1400 gives 1. The
                // test for 0 below keeps an item with no size from causing a division by zero.
                unsigned long long size = item->size();
                // Whole-number quotient: a complete file gives 1, a partial one 0.
                item->setProgress(size == 0 ? 0.0 : static_cast<double>(fileSize / size));
            }
        }
    } else {
        item->setProgress(0);
    }

    setDownloadingStateForDBItem(item, false);
    item->setDownloading(false);
    // For local content the record stored under the real address is flagged as well, so that both
    // end up as not downloading.
    if (item->isLocalContentItem() && realURL) {
        if (VLBaseItemPtr stored = getFromDBItemWithURL(*realURL)) setDownloadingStateForDBItem(stored, false);
    }

    // Automatic uploads wait until no download is queued and no restore is pending; until then
    // neither the resume nor the save below happens.
    if (network && network->downloadQueueOperationCount() == 0 && !network->shouldRestoreDownload()) {
        network->resumeAllAutoUploadTasks();
        if (auto delegate = VLAppDelegateProvider::current()) {
            if (auto threaded = delegate->threadedContext()) {
                threaded->performBlock([threaded] {
                    if (threaded->hasChanges()) (void)threaded->save();
                });
            }
        }
    }
}

// The cancel goes out first, then the item is booked like a finished download. The booking is done
// even when there are no network services.
void VLDataManager::cancelItemDownload(const VLBaseItemPtr& item, bool suspend, bool shouldRefresh) {
    if (!item) return;
    if (auto network = documentServices()) network->cancelItem(item, suspend, shouldRefresh);
    downloadFinishedForItem(item);
}

// A HEAD request asks for the status without the body. The completion runs on a global
// high-priority queue, also for a malformed address, so a caller that touches the interface must
// switch to the main queue itself.
void VLDataManager::isItemAvailableAtPath(const std::string& url, std::function<void(bool)> completion) {
    auto answer = [completion = std::move(completion)](bool available) {
        if (!completion) return;
        pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([completion, available] {
            completion(available);
        });
    };
    pf::URLPtr address = pf::URL::URLWithString(url);
    if (!address) {
        answer(false);
        return;
    }
    auto request = pf::URLRequest::requestWithURL(address);
    request->setHTTPMethod("HEAD");
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    auto task = session->dataTaskWithRequest(
        request, [answer](const pf::Data&, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            // Only status 200 counts: a 204, a 404, a transport error or a missing response gives
            // false.
            answer(!error && response && response->statusCode() == 200);
        });
    task->resume();
}

// Lists the folder and its parents, deepest first, each encoded. For "/static/Data/A/B/C" the
// components are A, B and C, and the stack is the encoded "/static/Data/A/B/C" followed by the
// encoded "/static/Data/A/B". The first component alone gets no entry, so "/static/Data/A" gives
// an empty stack, as do a null folder and a path without the data root.
std::vector<std::string> VLDataManager::folderStackForItem(const VLFolderItemPtr& folder) const {
    std::vector<std::string> stack;
    if (!folder) return stack;
    std::optional<std::string> relative = folder->folderRelUrl();
    if (!relative) return stack;
    // Decoding comes first so that the root is found in an encoded path and the final encoding is
    // not applied twice. Text that cannot be decoded is used as it is.
    std::string path = pf::stringByRemovingPercentEncoding(*relative).value_or(*relative);
    std::size_t root = path.find(kDataRoot);
    if (root == std::string::npos) return stack;
    // sizeof counts the terminating zero, hence the minus one: 14 - 1 skips the 13 characters of
    // the root.
    std::string rest = path.substr(root + sizeof(kDataRoot) - 1);
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= rest.size()) {
        std::size_t slash = rest.find('/', start);
        std::string component = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!component.empty()) components.push_back(component);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string joined = std::string(kDataRoot) + (components.empty() ? std::string() : components.front());
    for (std::size_t i = 1; i < components.size(); ++i) {
        joined += "/" + components[i];
        stack.insert(stack.begin(), encodedURLParameterString(joined));
    }
    return stack;
}

void VLDataManager::pictureResponseForItem(const VLBaseItemPtr& item, const std::optional<std::string>& path) {
    pf::Dictionary info;
    if (path) {
        info.set(kVLSlideShowItemItemValueKey, pf::Value(pf::ObjectPtr(item)));
        info.set(kVLSlideShowItemPathValueKey, *path);
    }
    post(kVLSlideShowImageBecameAvailableNotification, std::move(info));
    std::optional<std::string> url = item ? item->itemUrl() : std::nullopt;
    // An index entry needs both file and address, so a null item or one without an address is
    // announced but not indexed.
    if (path && url) VLCacheManager::sharedInstance()->indexDownloadedImage(*path, *url);
}
