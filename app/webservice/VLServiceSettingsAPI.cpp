/*
 * Runs one device settings request described by an Operation record and reports how it ended.
 * run() stores the record and starts the call on slot 0; the reply handlers take texts, callbacks
 * and notification name from that record and do nothing while none is set. A refused reply is
 * handed to requestFailed(), which holds the only retry decision. On both outcomes the delegate is
 * called before the notification is posted. The economy-mode endpoint is shared by all objects in
 * the process.
 */
#include "app/webservice/VLServiceSettingsAPI.h"

#include <cstring>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

// Main thread only.
std::string& econoModeEndpoint() {
    // Created on first use and then kept for the life of the process; callers get a reference, so
    // they see later changes.
    static std::string endpoint;
    return endpoint;
}

using FailureKind = VLServiceSettingsAPI::Operation::FailureLine;

}  // namespace

const std::string& VLServiceSettingsAPI::lastEconoModeEndpoint() {
    return econoModeEndpoint();
}

void VLServiceSettingsAPI::setLastEconoModeEndpoint(const std::string& endpoint) {
    econoModeEndpoint() = endpoint;
}

void VLServiceSettingsAPI::run(const Operation& operation, std::optional<bool> status) {
    // On a NAS a gated operation ends here without a request, a callback or a notification, so
    // callers must not wait for one.
    if (operation.nasGated && connection()->isConnectedToNASDevice()) return;
    // Keeps a pointer, not a copy: the record has to outlive the request and its retries, as
    // constants at namespace scope do.
    operation_ = &operation;
    VLWebServiceCall call;
    call.endpoint = operation.endpoint;
    // An absent status sends no parameter, while false is a value of its own and is sent as "0".
    if (status) call.parameters.push_back({kVLWSStatus, *status ? "1" : "0"});
    startOnSlot(0, operation.method, call, operation.requestLine);
}

void VLServiceSettingsAPI::requestFinished(const VLWebServiceResponse& response) {
    if (!operation_) return;
    log("requestFinished", pf::format("Response: %@ Error: %@", bodyText(response.body), response.error));
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    if (!reply.isOK()) {
        // Refusals share the retry counter and final reporting with failed requests; the body is
        // parsed again there to get the device error.
        requestFailed(response);
        return;
    }
    log("requestFinished", operation_->finishedLine);
    finished(reply.parsed());
}

void VLServiceSettingsAPI::finished(const pf::Value& reply) {
    const Operation& op = *operation_;
    const pf::Value& data = reply[kVLWSData];
    if (auto d = delegateAnswering<VLServiceSettingsAPIDelegate>(op.finishedSelector)) tellFinished(d, data);
    pf::ObjectPtr object;
    // Only the economy-mode query attaches an object, the services part of the reply; for the
    // other operations it stays null.
    if (op.result == Operation::Result::EcoModeStatus) object = std::make_shared<VLValueObject>(data[kVLWSServices]);
    post(op.notification, std::nullopt, object);
}

void VLServiceSettingsAPI::tellFinished(const std::shared_ptr<VLServiceSettingsAPIDelegate>& d, const pf::Value& data) {
    const std::string method = operation_->method;
    if (operation_->result == Operation::Result::ServiceStatus) {
        // The state object is nested under the same key twice, so both lookups are needed to reach
        // the ongoing operation and the transition flag.
        const pf::Value& state = data[kVLWSState][kVLWSState];
        const pf::Value& ongoing = state[kVLWSOngoingOperation];
        const VLEcoModeOperationStatusItem item = VLEcoModeOperationStatusItem::initWithStatus(
            data[kVLWSStatus].boolValue(),
            ongoing.string() ? std::optional<std::string>(*ongoing.string()) : std::nullopt,
            state[kVLWSTransition].boolValue());
        if (method == "getMiniDLNAStatus") {
            d->getMiniDLNAStatusAPIFinished(item);
        } else {
            d->getSambaStatusAPIFinished(item);
        }
    } else if (operation_->result == Operation::Result::EcoModeStatus) {
        d->econoModeStatusAPIFinished(VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(
            data[kVLWSStatus].boolValue(), data[kVLWSServices][kVLWSSamba].boolValue(),
            data[kVLWSServices][kVLWSMiniDLNA].boolValue()));
    } else if (method == "setMiniDLNAStatus") {
        d->setMiniDLNAStatusAPIFinished();
    } else if (method == "setSambaStatus") {
        d->setSambaStatusAPIFinished();
    } else if (method == "setEconoModeStatus") {
        d->setEconoModeStatusAPIFinished();
    } else {
        // What remains is setConcurrentModeWithStatus. The branches go by the method text, so a
        // new or renamed operation without a branch of its own would land here, and likewise in
        // tellFailed().
        d->setConcurrentModeStatusAPIFinished();
    }
}

void VLServiceSettingsAPI::tellFailed(const std::shared_ptr<VLServiceSettingsAPIDelegate>& d,
                                      const pf::ErrorPtr& error) {
    const std::string method = operation_->method;
    if (method == "getMiniDLNAStatus") {
        d->getMiniDLNAStatusAPIFailedWithError(error);
    } else if (method == "setMiniDLNAStatus") {
        d->setMiniDLNAStatusAPIFailedWithError(error);
    } else if (method == "getSambaStatus") {
        d->getSambaStatusAPIFailedWithError(error);
    } else if (method == "setSambaStatus") {
        d->setSambaStatusAPIFailedWithError(error);
    } else if (method == "econoModeStatus") {
        d->econoModeStatusAPIFailedWithError(error);
    } else if (method == "setEconoModeStatus") {
        d->setEconoModeStatusAPIFailedWithError(error);
    } else {
        d->setConcurrentStatusAPIFailedWithError(error);
    }
}

void VLServiceSettingsAPI::requestFailed(const VLWebServiceResponse& response) {
    if (!operation_) return;
    const Operation& op = *operation_;
    const std::string body = bodyText(response.body);
    // The two EveryFailure kinds log before the retry decision, once per failed attempt; the other
    // kinds log below, only when no retry follows.
    if (op.failureLineKind == FailureKind::BodyAtEveryFailure) log("requestFailed", pf::format(op.failureLine, body));
    if (op.failureLineKind == FailureKind::BodyAndErrorAtEveryFailure) {
        log("requestFailed", pf::format(op.failureLine, body, response.error));
    }

    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    pf::ErrorPtr error = response.error;
    std::optional<pf::Dictionary> info;
    if (!reply.isOK()) {
        // For a missing or refused reply the device error replaces response.error for the
        // delegate, and only then does the notification carry an error.
        error = reply.deviceError();
        info = pf::Dictionary{{kVLFetchContentErrorKey, pf::Value(error)}};
    }

    // With a limit of 3 the counter runs 0, 1, 2, 3: three retries follow the first attempt, and
    // the fourth failure falls through to the reporting below. A cancelled request falls through
    // at once.
    if (retryCount_ < maxRetryCount() && !cancelled()) {
        ++retryCount_;
        log("requestFailed", pf::format(op.retryLine, retryCount_));
        retryOnSlot(0);
        return;
    }

    if (op.analyticsText) {
        reportAPIFailure(op.analyticsNamesEndpoint ? pf::format(op.analyticsText, econoModeEndpoint(), response.error)
                                                   : pf::format(op.analyticsText, response.error));
    }
    if (op.failureLineKind == FailureKind::UrlAndBodyAtEnd)
        log("requestFailed", pf::format(op.failureLine, urlOfSlot(0), body));
    if (op.failureLineKind == FailureKind::ErrorAndBodyAtEnd) {
        log("requestFailed", pf::format(op.failureLine, response.error, body));
    }
    if (op.failureLineKind == FailureKind::BodyAtEnd) log("requestFailed", pf::format(op.failureLine, body));
    if (auto d = delegateAnswering<VLServiceSettingsAPIDelegate>(op.failedSelector)) {
        if (op.failureLineKind == FailureKind::ErrorAndBodyWhenAnswered) {
            log("requestFailed", pf::format(op.failureLine, response.error, body));
        }
        tellFailed(d, error);
    }
    post(op.notification, info);
}
