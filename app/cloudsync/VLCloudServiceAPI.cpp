#include "app/cloudsync/VLCloudServiceAPI.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr char kCloudStatKey[] = "stat";
constexpr char kCloudOKStat[] = "ok";
constexpr char kCloudCodeKey[] = "code";
constexpr char kCloudDataKey[] = "data";

}  // namespace

void VLCloudServiceAPI::cancel() {
    // The running request loses its delegates and goes; nothing reports afterwards.
    VLBaseWebServiceAPI::cancel();
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLCloudServiceAPI::startMember(const Member& member, VLWebServiceCall call) {
    member_ = member;
    if (call.endpoint.empty() && !call.absoluteURL) {
        // No endpoint of this family for the type: nothing can be sent.
        log(member_.method, pf::format("%@ - no request for cloud type %ld", member_.logName, cloudType_));
        std::weak_ptr<VLBaseWebServiceAPI> weak = weak_from_this();
        pf::RunLoop::main().after(0, this, [weak] {
            auto self = std::static_pointer_cast<VLCloudServiceAPI>(weak.lock());
            if (self && !self->cancelled()) self->callBack(self->failureResult(defaultCloudAPIError()));
        });
        return;
    }
    call.noPersistentConnection = true;
    if (member_.quiet) {
        call.requestLogFormat.clear();
        call.logsBody = false;
        log(member_.method, pf::format("%@ - request started", member_.logName));
    } else {
        call.requestLogFormat = std::string(member_.logName) + " - request: %@";
    }
    startCall(member_.method, call);
}

pf::Value VLCloudServiceAPI::parse(const pf::Data& body) {
    if (body.empty()) return {};
    return JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers);
}

bool VLCloudServiceAPI::hasExactOKStat(const pf::Value& reply) {
    const std::string* stat = reply[kCloudStatKey].string();
    return stat && *stat == kCloudOKStat;
}

bool VLCloudServiceAPI::hasOKStat(const pf::Value& reply) {
    const std::string* stat = reply[kCloudStatKey].string();
    return stat && pf::lowercaseString(*stat) == kCloudOKStat;
}

std::optional<long> VLCloudServiceAPI::replyCode(const pf::Value& reply) {
    const pf::Value& code = reply[kCloudCodeKey];
    if (!code.isNumber() && !code.isString()) return std::nullopt;
    return static_cast<long>(code.integerValue());
}

const pf::Dictionary* VLCloudServiceAPI::dataOf(const pf::Value& reply) {
    return reply[kCloudDataKey].dictionary();
}

VLWebServiceParameter VLCloudServiceAPI::encoded(std::string name, std::string value) {
    return {std::move(name), std::move(value), VLWebServiceParameter::Form::Encoded};
}

VLWebServiceParameter VLCloudServiceAPI::plain(std::string name, const std::string& value) {
    return {std::move(name), value, VLWebServiceParameter::Form::AsIs};
}

VLWebServiceParameter VLCloudServiceAPI::number(std::string name, long value) {
    return {std::move(name), std::to_string(value), VLWebServiceParameter::Form::AsIs};
}

std::string VLCloudServiceAPI::urlForLog() const {
    const std::shared_ptr<RQEHTTPRequest> running = request();
    const pf::URLPtr url = running ? running->url() : nullptr;
    return url ? VLRedactedURLString(url->absoluteString()) : std::string("(null)");
}

void VLCloudServiceAPI::requestFinished(const VLWebServiceResponse& response) {
    handleReply(parse(response.body), response);
}

void VLCloudServiceAPI::requestFailed(const VLWebServiceResponse& response) {
    fail(response);
}

void VLCloudServiceAPI::succeed(const pf::Dictionary& result) {
    if (member_.quiet) {
        log(member_.method, pf::format("%@ - request finished", member_.logName));
    } else {
        log(member_.method, pf::format("%@ - request finished %@: %@", member_.logName, urlForLog(),
                                       VLRedactedText(pf::Value(result).description())));
    }
    willReportSuccess();
    callBack(result);
}

void VLCloudServiceAPI::fail(const VLWebServiceResponse& response) {
    if (member_.quiet) {
        // Neither the error (its user info holds the URL) nor the body.
        log(member_.method, pf::format("%@ - request failed", member_.logName));
    } else {
        log(member_.method, pf::format("%@ - request failed: %@ %@", member_.logName,
                                       VLRedactedText(response.error ? response.error->description() : "(null)"),
                                       VLRedactedText(bodyText(response.body))));
    }
    const std::string retryFormat = std::string(member_.logName) + " - retry %ld";
    if (retryAfterFailure(member_.method, retryFormat.c_str())) return;
    callBack(failureResult(finalError(response)));
}

pf::ErrorPtr VLCloudServiceAPI::finalError(const VLWebServiceResponse& response) const {
    const pf::ErrorPtr transport = response.error;
    const bool engineError = !transport || isRQEHTTPRequestError(*transport);
    if (!member_.readsReplyOnFailure) return engineError ? defaultCloudAPIError() : transport;
    const pf::Value reply = parse(response.body);
    const std::string* stat = reply[kCloudStatKey].string();
    if (!stat || isNilOrEmpty(*stat)) return engineError ? defaultCloudAPIError() : transport;
    if (pf::lowercaseString(*stat) != kCloudOKStat) return quillonErrorFromDictionary(reply);
    // The reply said "ok" but failed a later test.
    return defaultCloudAPIError();
}

pf::Dictionary VLCloudServiceAPI::failureResult(const pf::ErrorPtr& error) const {
    pf::Dictionary result;
    result.set(kVLCloudResultErrorKey, pf::Value(error));
    result.set(kVLCloudResultSuccessKey, false);
    if (member_.typeInFailure) result.set(kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType_));
    return result;
}

void VLCloudServiceAPI::callBack(const pf::Dictionary& result) {
    if (!member_.callback) return;
    const std::shared_ptr<VLCloudServiceAPIDelegate> d = delegateAnswering<VLCloudServiceAPIDelegate>(member_.selector);
    if (!d) return;
    ((*d).*(member_.callback))(result);
}
