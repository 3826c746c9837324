/*
 * Runs the firmware's debug-level and log-archive requests. A request first passes mayStart, then
 * start raises the running flag of its kind and hands the call to the slot numbered by that kind.
 * Answers return through requestFinished or requestFailed, which find the kind from the request's
 * tag and lower the flag. Both log tags share one kind, so a new archive request and an archive
 * poll exclude each other. logsFinished schedules the next poll on the main run loop, while
 * logsFailed either starts over with getLogs or opens the mail view, depending on the process-wide
 * retry count.
 */
#include "app/webservice/VLFirmwareLoggingAPI.h"

#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"

namespace {

constexpr char kGetLogsForArchiveSelector[] = "getLogsForArchiveID:";

// Main thread only.
int gLogsRetryCount = 0;

/// Firmware logging accepts exactly "ok", unlike the other device replies.
bool isExactlyOK(const pf::Value& reply) {
    // A missing stat, or one that is not a string, gives a null pointer here and so counts as a
    // failure.
    const std::string* stat = reply[kVLWSStat].string();
    return stat && *stat == kVLStatOkKey;
}

}  // namespace

// Uses new because std::make_shared cannot reach the protected constructor. Shared ownership is
// required: scheduleArchiveFetch relies on weak_from_this().
std::shared_ptr<VLFirmwareLoggingAPI> VLFirmwareLoggingAPI::create() {
    return std::shared_ptr<VLFirmwareLoggingAPI>(new VLFirmwareLoggingAPI());
}

VLFirmwareLoggingAPI::~VLFirmwareLoggingAPI() {
    // Delayed fetches are filed under this object's address, so they are removed before the
    // address can be reused.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

int VLFirmwareLoggingAPI::logsRetryCount() {
    return gLogsRetryCount;
}

void VLFirmwareLoggingAPI::resetLogsRetryCount() {
    gLogsRetryCount = 0;
}

// All three conditions must hold, and serviceOK() must be exactly 1. Callers simply return on
// false, so a refused call raises no flag and reports nothing.
bool VLFirmwareLoggingAPI::mayStart(Kind kind, bool gate) const {
    return !running_[kind] && connection()->serviceOK() == 1 && gate;
}

void VLFirmwareLoggingAPI::start(Kind kind, const char* method, VLWebServiceCall call, const char* logFormat) {
    // Raised before the call is handed over, so that a completion arriving during startOnSlot
    // lowers the flag last and the kind does not stay blocked.
    running_[kind] = true;
    call.firmwareDownloadQueue = true;
    startOnSlot(kind, method, call, logFormat);
}

void VLFirmwareLoggingAPI::getDebugStatus() {
    if (!mayStart(kDebugRead, adminGates()->isFirmwareLoggingGetDebugStatusSupported())) return;
    VLWebServiceCall call;
    call.endpoint = "getDebugStatus.psp";
    call.tag = kGetDebugStatusTag;
    start(kDebugRead, "getDebugStatus", call, "Firmware logging - get debug status url: %@");
}

void VLFirmwareLoggingAPI::setDebugStatus(long level) {
    if (!mayStart(kDebugChange, adminGates()->isFirmwareLoggingSetDebugStatusSupported())) return;
    VLWebServiceCall call;
    call.endpoint = "setDebugStatus.psp";
    call.tag = kSetDebugStatusTag;
    // The level travels as decimal text, for example 3 as "3". It is not stored here:
    // verbosityType_ changes only when getDebugStatus succeeds.
    call.parameters.push_back({kVLWSDebugType, std::to_string(level)});
    start(kDebugChange, "setDebugStatus", call, "Firmware logging - set debug status url: %@");
}

void VLFirmwareLoggingAPI::getLogs() {
    if (!mayStart(kLogs, adminGates()->isFirmwareLoggingGetLogsSupported())) return;
    VLWebServiceCall call;
    call.endpoint = "getLogs.psp";
    // Both log calls use the same endpoint, so the tag is what tells logsFinished whether to look
    // for an archive id or for a URL.
    call.tag = kGetLogsTag;
    start(kLogs, "getLogs", call, "Firmware logging - get logs url: %@");
}

void VLFirmwareLoggingAPI::getLogsForArchiveID(const std::string& archiveID) {
    if (!mayStart(kLogs, adminGates()->isFirmwareLoggingGetLogsSupported())) return;
    VLWebServiceCall call;
    call.endpoint = "getLogs.psp";
    call.tag = kGetLogsForArchiveTag;
    // The device's own id, sent as it gave it.
    call.parameters.push_back({kVLWSArchiveIDParameter, archiveID});
    start(kLogs, "getLogsForArchiveID", call, "Firmware logging - get logs url: %@");
}

void VLFirmwareLoggingAPI::cancel() {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    // Lowering the flags here lets new calls start without waiting for an answer to the cancelled
    // ones. The archive id and the retry count keep their values.
    for (bool& running : running_) running = false;
    VLAdministrationAPI::cancel();
}

void VLFirmwareLoggingAPI::requestFinished(const VLWebServiceResponse& response) {
    const pf::Value reply = VLDeviceReply::parse(response.body).parsed();
    // A response without a tag becomes -1, which matches no case, so no flag is lowered and
    // nothing is posted for it.
    const long tag = response.tag.value_or(-1);
    // A reply that arrived but does not say "ok" takes the same path as a failed transfer, so a
    // refused log request also uses up the retry.
    if (!isExactlyOK(reply)) {
        requestFailed(response);
        return;
    }
    switch (tag) {
        case kGetDebugStatusTag:
            log("getDebugStatusRequestFinished",
                pf::format("Firmware logging get debug status request finished: %@ %@", urlOfSlot(kDebugRead), reply));
            // The level is stored and the flag lowered before the notification goes out, so an
            // observer can read verbosityType() or start another read from its handler.
            verbosityType_ = static_cast<long>(reply[kVLWSData][kVLWSDebugType].integerValue());
            finishKind(kDebugRead);
            post(kVLFWLoggingGetDebugStatusFinishedNotification);
            break;
        case kSetDebugStatusTag:
            log("setDebugStatusRequestFinished", pf::format("Firmware logging set debug status request finished: %@ %@",
                                                            urlOfSlot(kDebugChange), reply));
            finishKind(kDebugChange);
            post(kVLFWLoggingSetDebugStatusFinishedNotification);
            break;
        case kGetLogsTag:
        case kGetLogsForArchiveTag:
            logsFinished(tag, reply);
            break;
        default:
            break;
    }
}

void VLFirmwareLoggingAPI::scheduleArchiveFetch() {
    if (!logArchiveID_) return;
    // The weak pointer keeps a pending poll from extending this object's life. It is typed for the
    // base class, hence the cast back inside the block.
    const std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
    const std::string id = *logArchiveID_;
    pf::RunLoop::main().after(kArchivePollInterval, this, kGetLogsForArchiveSelector, pf::Value(id), [weak, id] {
        if (auto self = std::static_pointer_cast<VLFirmwareLoggingAPI>(weak.lock())) self->getLogsForArchiveID(id);
    });
}

void VLFirmwareLoggingAPI::logsFinished(long tag, const pf::Value& reply) {
    log("getLogsRequestFinished",
        pf::format("Firmware logging get logs - request finished: %@ %@", urlOfSlot(kLogs), reply));
    const pf::Value& data = reply[kVLWSData];
    if (data.isDictionary()) {
        if (tag == kGetLogsTag) {
            // Without a string id there is nothing to poll for: the flow ends here with neither a
            // download nor a mail view.
            if (const std::string* id = data[kVLWSArchiveID].string()) {
                logArchiveID_ = *id;
                scheduleArchiveFetch();
            }
        } else if (data[kVLWSURL].hasValue()) {
            const pf::Value& size = data[kVLWSFileSize];
            // Only a size given as text is read; any other type counts as 0. So "1048576" is
            // downloaded, while "1048577", "0" or a numeric value opens the mail view without
            // attachment.
            const long long bytes = size.isString() ? size.integerValue() : 0;
            if (bytes >= 1 && bytes <= kMaximumArchiveSize) {
                networkManager()->downloadFileFromURL(data[kVLWSURL].stringValue());
            } else {
                appServices()->presentMailViewControllerWithAttachment(false);
            }
        } else {
            // Not built yet: ask again.
            scheduleArchiveFetch();
        }
    }
    // The poll scheduled above runs from the run loop 3 s later, when this flag is already down;
    // were it still up, mayStart would refuse the poll and the polling would stop.
    finishKind(kLogs);
    // Every accepted log reply clears the count, even one saying the archive is not ready, so a
    // later failure gets a retry of its own.
    gLogsRetryCount = 0;
}

// A failed debug call is logged and its flag lowered, but no notification is posted. Only log
// requests are retried.
void VLFirmwareLoggingAPI::requestFailed(const VLWebServiceResponse& response) {
    switch (response.tag.value_or(-1)) {
        case kGetDebugStatusTag:
            log("getDebugStatusRequestFailed",
                pf::format("Firmware logging get debug status - request failed: %@", response.error));
            finishKind(kDebugRead);
            break;
        case kSetDebugStatusTag:
            log("setDebugStatusRequestFailed",
                pf::format("Firmware logging set debug status - request failed: %@", response.error));
            finishKind(kDebugChange);
            break;
        case kGetLogsTag:
        case kGetLogsForArchiveTag:
            logsFailed(response);
            break;
        default:
            break;
    }
}

void VLFirmwareLoggingAPI::logsFailed(const VLWebServiceResponse& response) {
    // Forgetting the id makes the retry begin with a new archive instead of polling the old one.
    logArchiveID_.reset();
    finishKind(kLogs);
    const pf::Value reply = VLDeviceReply::parse(response.body).parsed();
    log("getLogsRequestFailed",
        pf::format("Firmware logging get logs - request failed with message: %@ and JSON response: %@", response.error,
                   reply));
    // The first failure finds 0, sets 1 and asks again; a second in a row finds 1, resets it to 0
    // and opens the mail view.
    if (gLogsRetryCount != 0) {
        gLogsRetryCount = 0;
        appServices()->presentMailViewControllerWithAttachment(false);
        return;
    }
    log("getLogsRequestFailed", "Firmware logging get logs - retry request 1 time.");
    // Set before getLogs(), so that a failure reported during that call already sees 1 and ends
    // the flow instead of retrying again.
    gLogsRetryCount = 1;
    getLogs();
}
