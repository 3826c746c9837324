// Song downloads for the music cache: one at a time on the cache queue, told
// through a completion instead of delegates, with no stored record, no
// activity and no resume (a failed or cancelled download leaves no file).
// Requests are found by the song's URL in their user info: through a hosted
// agent the request's own URL is absolute and would never match.

#include <exception>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/OperationQueue.h"

namespace {

pf::ErrorPtr cacheDownloadError(long code, const char* text) {
    return pf::Error::create(kVLNetManagerDomain, code,
                             pf::Dictionary{{kVLRequestErrorUserInfoKey, std::string(text)}});
}

pf::ErrorPtr cacheDownloadFailed() {
    return cacheDownloadError(kVLNetManagerErrorDownloadFailedCode, kVLNetManagerErrorDownloadFailed);
}

// Gives null for an operation of another kind, so callers test the result before they use it.
std::shared_ptr<RQEHTTPRequest> cacheRequestOf(const std::shared_ptr<pf::Operation>& operation) {
    return std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
}

// The match is exact and on the string the caller passed to cacheDownloadForUrl. A request whose
// user info holds no such string never matches.
bool isCacheRequestFor(const RQEHTTPRequest& request, const std::string& url) {
    const std::string* recorded = request.userInfo()[kVLRequestUserInfoKeyUrl].string();
    return recorded && *recorded == url;
}

}  // namespace

// Takes the lock itself, so callers come without it. An existing queue is emptied by cancelling
// and then kept, which means copies of the pointer held elsewhere still refer to the live queue.
void VLNetManager::resetCacheQueue() {
    std::lock_guard guard(lock);
    if (cacheFileOperationQueue) {
        cacheFileOperationQueue->cancelAllOperations();
    } else {
        cacheFileOperationQueue = pf::OperationQueue::create();
        cacheFileOperationQueue->setName("Cache queue");
    }
    cacheFileOperationQueue->setMaxConcurrentOperationCount(1);
}

// The completion may run before this returns, for a service that is down, a duplicate, an unusable
// URL or an exception. Otherwise it runs later from one of the request's blocks. A null error
// means that the song is in place.
void VLNetManager::cacheDownloadForUrl(const std::string& url, const std::string& downloadPath,
                                       unsigned long contentType, CacheDownloadCompletion completion) {
    // Captures the completion by reference and is therefore only for use within this call. The
    // request's blocks run after it has returned and hold copies instead.
    auto tell = [&completion](const pf::ErrorPtr& error) {
        if (completion) completion(error);
    };
    // With the device's service down nothing is asked, but the caller hears
    // of it: its song would otherwise wait as running for ever.
    if (!serviceUp()) {
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - service down, not downloaded: %@", __func__, url);
        return tell(cacheDownloadFailed());
    }
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s %@", __func__, url);
    try {
        std::shared_ptr<pf::OperationQueue> queue;
        {
            // The lock covers only the copying of the pointer. The copy keeps the queue alive
            // while its operations are walked without the lock.
            std::lock_guard guard(lock);
            queue = cacheFileOperationQueue;
        }
        if (queue) {
            for (const auto& operation : queue->operations()) {
                const auto request = cacheRequestOf(operation);
                // A cancelled request may linger in the queue until it has wound up. It does not
                // count as a duplicate, so the same song can be asked for again right after a
                // cancel.
                if (request && !request->isCancelled() && isCacheRequestFor(*request, url))
                    return tell(cacheDownloadError(kVLNetManagerErrorDownloadAlreadyExistingCode,
                                                   kVLNetManagerErrorDownloadAlreadyExisting));
            }
        }
        const pf::URLPtr requestURL = quillonAbsoluteURLForRelativePath(url);
        if (!requestURL)
            return tell(cacheDownloadError(kVLNetManagerErrorRequestURLCode, kVLNetManagerErrorRequestURL));
        const std::optional<std::string> temporary =
            VLLocalContentManager::sharedInstance()->tempDownloadPathForUrl(downloadPath, contentType);

        VLRequestBuilder builder(requestURL);
        builder.setUserInfo(pf::Dictionary{{kVLRequestUserInfoKeyUrl, url},
                                           {kVLRequestUserInfoKeyContentType, static_cast<long long>(contentType)}});
        const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
        request->setTemporaryFileDownloadPath(temporary);
        request->setDownloadDestinationPath(downloadPath);
        request->setAllowResumeForFileDownloads(false);
        if (VLNeighbour<VLConnectionRemoteAccess>()->selectedAgent())
            request->setTimeOutSeconds(kVLNetManagerVorrelTimeout);
        // The request owns its completion block, so a strong pointer inside that block would keep
        // the request alive for ever.
        const std::weak_ptr<RQEHTTPRequest> weak = request;
        request->setFailedBlock([completion] {
            if (completion) completion(cacheDownloadFailed());
        });
        request->setCompletionBlock([weak, completion, downloadPath] {
            const auto finished = weak.lock();
            // A request that is already gone yields 0, which falls outside 200 to 299 and is
            // treated as a refusal.
            const long status = finished ? finished->responseStatusCode() : 0;
            // A refusal's body (a missing song, a busy device) is no song: it must not be cached as one.
            if (status < 200 || status > 299) {
                (void)pf::FileManager::defaultManager()->removeItemAtPath(downloadPath, nullptr);
                if (completion) completion(cacheDownloadFailed());
                return;
            }
            if (completion) completion(nullptr);
        });
        // On first use resetCacheQueue makes the queue. It locks for itself, so it is called
        // before the guard, and the new pointer is then read under the lock.
        if (!queue) {
            resetCacheQueue();
            std::lock_guard guard(lock);
            queue = cacheFileOperationQueue;
        }
        // Queued last, because the request may start at once and must by then have its paths and
        // both blocks.
        queue->addOperation(request);
    } catch (const std::exception& e) {
        VLFileLog(VLLogLevelError, VLLogContextShowC, "%s - Catched exception %@", __func__, std::string(e.what()));
        tell(cacheDownloadFailed());
    }
}

void VLNetManager::cancelCacheDownloadForUrl(const std::string& url) {
    try {
        std::shared_ptr<pf::OperationQueue> queue;
        {
            std::lock_guard guard(lock);
            queue = cacheFileOperationQueue;
        }
        if (!queue) return;
        for (const auto& operation : queue->operations()) {
            const auto request = cacheRequestOf(operation);
            if (!request || !isCacheRequestFor(*request, url)) continue;
            // The blocks are emptied before the cancel, so the cancel is not reported to the
            // completion as a failed download. The loop does not stop at the first match but
            // cancels each request for this URL.
            request->setCompletionBlock({});
            request->setFailedBlock({});
            request->cancel();
        }
    } catch (const std::exception& e) {
        VLFileLog(VLLogLevelError, VLLogContextShowC, "%s - Catched exception %@", __func__, std::string(e.what()));
    }
}
