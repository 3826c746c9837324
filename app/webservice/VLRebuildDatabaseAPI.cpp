/*
 * Sends each of its requests through one private start() on slot 0 and tells the replies apart by
 * the tag that comes back. A refused reply and a failed request draw on the same retry counter;
 * once it reaches maxRetryCount(), both end in requestFailed(), which does the final reporting.
 * textsOf() maps a tag to its log texts and notification name. The start request has no such name,
 * so its success is only logged.
 */
#include "app/webservice/VLRebuildDatabaseAPI.h"

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

constexpr char kRebuildDatabaseAPIRetry[] = "Database Rebuild - retry %ld";
constexpr char kFailedFormat[] = "Database Rebuild - failed with message %@";

// The texts for one tag. The first two are formats with one %@ each; notification is null when the
// tag has nothing to post, so it must be tested before posting.
struct TagTexts {
    const char* finished;
    const char* failed;
    const char* notification;
};

TagTexts textsOf(long tag) {
    switch (tag) {
        case VLRebuildDatabaseAPI::kHistoryTag:
            return {"Get Database Rebuild History - request finished: %@",
                    "Get Database Rebuild History - request failed: %@",
                    kVLGetDatabaseRebuidHistoryFinishedNotification};
        case VLRebuildDatabaseAPI::kEstimatesTag:
            return {"Get Database Rebuild Time Estimates - request finished: %@",
                    "Get Database Rebuild Time Estimates - request failed: %@",
                    kVLGetDatabaseRebuilTimeEstimatesFinishedNotification};
        // Takes kStartTag and whatever tag is not listed above, so an unknown tag is logged as a
        // start request and posts nothing.
        default:
            return {"Start Database Rebuild - request finished: %@", "Start Database Rebuild - request failed: %@",
                    nullptr};
    }
}

}  // namespace

std::shared_ptr<VLRebuildDatabaseAPI> VLRebuildDatabaseAPI::create() {
    return std::shared_ptr<VLRebuildDatabaseAPI>(new VLRebuildDatabaseAPI());
}

void VLRebuildDatabaseAPI::start(const char* method, const char* endpoint, long tag, const char* logFormat) {
    VLWebServiceCall call;
    call.endpoint = endpoint;
    call.tag = tag;
    startOnSlot(0, method, call, logFormat);
}

void VLRebuildDatabaseAPI::startDatabaseRebuild() {
    start("startDatabaseRebuild", "rebuildDatabase.psp", kStartTag, "Start Database Rebuild - request: %@");
}

void VLRebuildDatabaseAPI::getDatabaseRebuildHistory() {
    start("getDatabaseRebuildHistory", "getDatabaseRebuildHistory.psp", kHistoryTag,
          "Get Database Rebuild History - request: %@");
}

void VLRebuildDatabaseAPI::getDatabaseRebuildTimeEstimates() {
    start("getDatabaseRebuildTimeEstimates", "getDatabaseRebuildEstimate.psp", kEstimatesTag,
          "Get Database Rebuild Time Estimates - request: %@");
}

bool VLRebuildDatabaseAPI::retry() {
    // Counts before logging, so the first retry reads "retry 1". Slot 0 is the one start() used,
    // so the same request is repeated.
    ++retryCount_;
    log("retry", pf::format(kRebuildDatabaseAPIRetry, retryCount_));
    retryOnSlot(0);
    return true;
}

void VLRebuildDatabaseAPI::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    log("requestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    if (!reply.isOK()) {
        if (retryCount_ < maxRetryCount()) {
            retry();
            return;
        }
        log("requestFinished", pf::format(kFailedFormat, response.error));
        // The counter has reached the limit by now, so requestFailed() skips its own retry and
        // goes straight to the final reporting.
        requestFailed(response);
        return;
    }
    const long tag = response.tag.value_or(kStartTag);
    const TagTexts texts = textsOf(tag);
    if (texts.notification) {
        const pf::Value& data = reply.data();
        // Success has to be the string "true". With another value, or when data is not a
        // dictionary, the notification still goes out but without user info.
        const std::string* success = data[kVLWSSuccess].string();
        const pf::Dictionary* fields = data.dictionary();
        post(texts.notification,
             success && *success == "true" && fields ? std::optional<pf::Dictionary>(*fields) : std::nullopt);
    }
    log("requestFinished", pf::format(texts.finished, reply.parsed()));
}

void VLRebuildDatabaseAPI::requestFailed(const VLWebServiceResponse& response) {
    // A refusal reaches here only once its retries are used up.
    if (retryCount_ < maxRetryCount() && !cancelled()) {
        retry();
        return;
    }
    const TagTexts texts = textsOf(response.tag.value_or(kStartTag));
    log("requestFailed", pf::format(texts.failed, response.error));
    if (texts.notification) post(texts.notification);
    reportAPIFailure(pf::format(kFailedFormat, response.error));
    log("requestFailed",
        pf::format("Database Rebuild - failed with message %@\n%@", response.error, bodyText(response.body)));
    if (auto d = delegateAnswering<VLRebuildDatabaseAPIDelegate>(VLRebuildDatabaseAPIDelegate::kFailed)) {
        d->databaseRebuildRequestFailedWithError(response.error);
    }
}
