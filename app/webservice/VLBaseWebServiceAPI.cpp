/*
 * Turns a described call into a started request, logs it, and repeats it when a subclass asks for
 * another attempt. Control enters through startCall, passes to a link made on first use, and comes
 * back through the subclass's requestFinished or requestFailed, which may call retryAfterRefusal
 * or retryAfterFailure. Both retry paths share one counter, and a missing engine ends in
 * requestFailed like any other failure. The static helpers assemble listing parameters and results
 * and look up the installed services.
 */
#include "app/webservice/VLBaseWebServiceAPI.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Format.h"

namespace {

// The error an attempt ends with when no request engine is installed: the
// engine's "unexpected failure".
constexpr long kVLWebServiceNoEngineCode = 10;

// It carries the engine's own error domain, so code that looks at domain and code handles it like
// an engine failure.
pf::ErrorPtr noEngineError() {
    return pf::Error::withDescription(kVLRQEHTTPRequestErrorDomain, kVLWebServiceNoEngineCode, "No request engine");
}

}  // namespace

VLBaseWebServiceAPI::VLBaseWebServiceAPI() {
    // The address is settled once, here: the one the connection services know, or the reachability
    // address when that is missing or empty. A later address change reaches this object through
    // setIpAddress alone.
    const std::shared_ptr<VLConnectionServices> c = VLConnectionServicesProvider::current();
    const std::optional<std::string> known = c ? c->pelloranIPAddress() : std::nullopt;
    ipAddress_ = isNilOrEmpty(known) ? connection()->reachabilityIPAddress() : *known;
}

// The link's destructor detaches the running request, so no late callback
// reaches this object.
VLBaseWebServiceAPI::~VLBaseWebServiceAPI() = default;

void VLBaseWebServiceAPI::cancel() {
    if (link_) link_->cancel();
    // Nothing in this class clears the flag, so retryAfterFailure refuses from now on, even if
    // another call is started on the object.
    cancelled_ = true;
}

std::string VLBaseWebServiceAPI::nameOfOrderMode(long long mode) {
    return mode == 2 ? kVLOrderDescending : kVLOrderAscending;
}

std::string VLBaseWebServiceAPI::nameOfOrderCriteria(long long criteria) {
    switch (criteria) {
        case 2:
            return kVLOrderByDate;
        case 3:
            return kVLOrderByViews;
        case 4:
            return kVLOrderByExtension;
        case 5:
            return kVLOrderByTrack;
        case 6:
            return kVLVideoItemDateTime;
        default:
            return kVLOrderByName;
    }
}

// The link gets a weak reference and so does not keep this object alive. weak_from_this is empty
// inside a constructor and for an object no shared_ptr owns, so the link is made at the first
// call, not at construction.
std::unique_ptr<VLWebServiceLink> VLBaseWebServiceAPI::makeLink() {
    const std::shared_ptr<VLWebServiceLinkFactory> factory = VLWebServiceLinkFactoryProvider::current();
    return factory ? factory->makeLink(weak_from_this()) : nullptr;
}

// requestFailed runs before this returns, with an empty body and the call's tag, so a subclass
// that sorts replies by tag still finds the right branch.
void VLBaseWebServiceAPI::failWithoutEngine(const char* method, std::optional<long> tag) {
    log(method, "no request engine");
    requestFailed({tag, {}, noEngineError()});
}

void VLBaseWebServiceAPI::startCall(const char* method, const VLWebServiceCall& call) {
    // One link serves the object's later calls and retries as well.
    if (!link_) link_ = makeLink();
    if (!link_) {
        failWithoutEngine(method, call.tag);
        return;
    }
    link_->start(call);
    if (call.requestLogFormat.empty()) return;
    std::string shown = VLRedactedURLString(link_->urlDescription());
    // The body is added for form posts that ask for it, and like the URL it passes through
    // redaction before it is logged.
    if (call.postForm && call.logsBody) shown += "\n" + VLRedactedText(link_->bodyDescription());
    log(method, pf::format(call.requestLogFormat, shown), call.requestLogLevel);
}

void VLBaseWebServiceAPI::retryRequest() {
    if (link_) {
        link_->retry();
        return;
    }
    // Without a link the failure is reported from inside this call, so a subclass that retries on
    // failure is re-entered. The retry counter ends that nesting, since callTimeIsUp is false when
    // there is no link.
    requestFailed({std::nullopt, {}, noEngineError()});
}

void VLBaseWebServiceAPI::dropRunningRequest() {
    // Unlike cancel(), this leaves cancelled_ alone, so the next call on the object can still
    // retry.
    if (link_) link_->cancel();
}

void VLBaseWebServiceAPI::cancelRunningRequestKeepingDelegate() {
    if (link_) link_->cancelKeepingDelegate();
}

bool VLBaseWebServiceAPI::callTimeIsUp() const {
    return link_ && link_->callTimeIsUp();
}

bool VLBaseWebServiceAPI::retryAfterRefusal(const char* method, const char* retryFormat) {
    // With the default limit of 3, refusals at counts 0, 1 and 2 start another attempt and the
    // fourth returns false, which leaves the caller to report the result.
    if (retryCount_ >= maxRetryCount_ || callTimeIsUp()) return false;
    ++retryCount_;
    log(method, pf::format(retryFormat, retryCount_));
    retryRequest();
    return true;
}

bool VLBaseWebServiceAPI::retryAfterFailure(const char* method, const char* retryFormat) {
    // The same counter as for refusals: one refusal and two failures use up a limit of 3.
    if (retryCount_ >= maxRetryCount_ || cancelled_ || callTimeIsUp()) return false;
    ++retryCount_;
    log(method, pf::format(retryFormat, retryCount_));
    retryRequest();
    return true;
}

void VLBaseWebServiceAPI::log(const char* method, const std::string& message) const {
    log(method, message, VLLogLevelDebug);
}

void VLBaseWebServiceAPI::log(const char* method, const std::string& message, long level) const {
    // The message goes in as an argument and not as the format, so a percent sign in a logged URL
    // is not read as a format code.
    VLFileLogFrom(className(), method, level, VLLogContextWebS, "%@", message);
}

std::optional<std::string> VLBaseWebServiceAPI::filtersInForce(long filterType, const char* familyName) {
    if (!gates()->isMetadataFilteringSupported()) return std::nullopt;
    std::optional<std::string> selected = filters()->formatedArgumentForSelectedFilters(filterType);
    if (!selected) return std::nullopt;
    // The event is sent on each call that returns a text, so asking twice for one listing counts
    // it twice.
    analytics()->sendEvent(kGoogleAnalyticsActivityString,
                           std::string(kVLFilteredItemsAnalyticsActionPrefix) + familyName,
                           kVLFilteredItemsAnalyticsLabel, std::nullopt);
    return selected;
}

void VLBaseWebServiceAPI::appendFilterParameters(VLWebServiceCall& call, long filterType, const std::string& text) {
    call.parameters.push_back({kVLWSFilterType, std::to_string(filterType)});
    call.parameters.push_back({kVLWSLanguageID, filters()->currentLanguageID()});
    call.parameters.push_back({kVLWSFilters, text});
}

void VLBaseWebServiceAPI::appendPage(VLWebServiceCall& call, std::size_t location, std::size_t length, bool filtered) {
    // The second page of 20 is location 20 and length 20; a filtered listing changes the name of
    // the first parameter, not its value.
    call.parameters.push_back({filtered ? kVLWSOffset : kVLWSStart, std::to_string(location)});
    call.parameters.push_back({kVLWSCount, std::to_string(length)});
}

// The count is handed in apart from the entries, because a page may hold fewer entries than the
// total.
pf::Dictionary VLBaseWebServiceAPI::categoryResult(pf::Array entries, pf::Value count, unsigned long type) {
    pf::Dictionary result;
    result.set(kVLMediaCategoryDataKey, pf::Value(std::move(entries)));
    result.set(kVLMediaCategoryCountKey, std::move(count));
    result.set(kVLMediaCategoryTypeKey, pf::Value(type));
    return result;
}

std::shared_ptr<VLWebServiceConnection> VLBaseWebServiceAPI::connection() {
    return VLInstalledOrDefault<VLWebServiceConnection>();
}

std::shared_ptr<VLWebServiceFeatureGates> VLBaseWebServiceAPI::gates() {
    return VLInstalledOrDefault<VLWebServiceFeatureGates>();
}

std::shared_ptr<VLWebServiceFilters> VLBaseWebServiceAPI::filters() {
    return VLInstalledOrDefault<VLWebServiceFilters>();
}

std::shared_ptr<VLWebServiceAnalytics> VLBaseWebServiceAPI::analytics() {
    return VLInstalledOrDefault<VLWebServiceAnalytics>();
}

long VLBaseWebServiceAPI::connectedZRVType() {
    const std::shared_ptr<VLConnectionServices> c = VLConnectionServicesProvider::current();
    return c ? c->connectedZRVType() : 0;
}
