#include "app/webservice/VLBaseWebServiceAPI.h"

#include "app/foundation/VLAnalyticsConstants.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

// The error an attempt ends with when no request engine is installed.
constexpr char kVLWebServiceNoEngineDomain[] = "RQEHTTPRequestErrorDomain";
constexpr long kVLWebServiceNoEngineCode = 10;

}  // namespace

bool isBlankText(const std::string& text) {
    return pf::stringByTrimmingCharactersInSet(text, pf::CharacterSet::whitespaceAndNewlineCharacterSet()).empty();
}

VLBaseWebServiceAPI::VLBaseWebServiceAPI() {
    const std::shared_ptr<VLWebServiceConnection> c = connection();
    ipAddress_ = c->pelloranIPAddress();
    if (isBlankText(ipAddress_)) ipAddress_ = c->reachabilityIPAddress();
}

// The link's destructor detaches the running request, so no late callback
// reaches this object.
VLBaseWebServiceAPI::~VLBaseWebServiceAPI() = default;

void VLBaseWebServiceAPI::cancel() {
    if (link_) link_->cancel();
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

void VLBaseWebServiceAPI::startCall(const char* method, const VLWebServiceCall& call) {
    if (!link_) link_ = VLWebServiceEnvironment::current().makeLink(weak_from_this());
    if (!link_) {
        log(method, "no request engine");
        requestFailed(
            {call.tag,
             {},
             pf::Error::withDescription(kVLWebServiceNoEngineDomain, kVLWebServiceNoEngineCode, "No request engine")});
        return;
    }
    link_->start(call);
    std::string shown = link_->urlDescription();
    if (call.postForm && call.logsBody) shown += "\n" + link_->bodyDescription();
    log(method, pf::format(call.requestLogFormat, shown));
}

void VLBaseWebServiceAPI::retryRequest() {
    if (link_) {
        link_->retry();
        return;
    }
    requestFailed(
        {std::nullopt,
         {},
         pf::Error::withDescription(kVLWebServiceNoEngineDomain, kVLWebServiceNoEngineCode, "No request engine")});
}

bool VLBaseWebServiceAPI::retryAfterRefusal(const char* method, const char* retryFormat) {
    if (retryCount_ >= maxRetryCount_) return false;
    ++retryCount_;
    log(method, pf::format(retryFormat, retryCount_));
    retryRequest();
    return true;
}

bool VLBaseWebServiceAPI::retryAfterFailure(const char* method, const char* retryFormat) {
    if (retryCount_ >= maxRetryCount_ || cancelled_) return false;
    ++retryCount_;
    log(method, pf::format(retryFormat, retryCount_));
    retryRequest();
    return true;
}

void VLBaseWebServiceAPI::log(const char* method, const std::string& message) const {
    const VLWebServiceEnvironment env = VLWebServiceEnvironment::current();
    const pf::Value build = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    const std::string line =
        pf::format("[App %@, FW %@] - %s(%@) - %@", build, env.connection->revisionVersionWithPicVersion(), className(),
                   std::string(method), message);
    env.log(kVLWebServiceLogLevel, kVLWebServiceLogContext, line);
}

std::optional<std::string> VLBaseWebServiceAPI::filtersInForce(long filterType, const char* familyName) {
    const VLWebServiceEnvironment env = VLWebServiceEnvironment::current();
    if (!env.gates->isMetadataFilteringSupported()) return std::nullopt;
    std::optional<std::string> selected = env.filters->formatedArgumentForSelectedFilters(filterType);
    if (!selected) return std::nullopt;
    env.analytics->sendEvent(kGoogleAnalyticsActivityString,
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
    call.parameters.push_back({filtered ? kVLWSOffset : kVLWSStart, std::to_string(location)});
    call.parameters.push_back({kVLWSCount, std::to_string(length)});
}

pf::Dictionary VLBaseWebServiceAPI::categoryResult(pf::Array entries, pf::Value count, unsigned long type) {
    pf::Dictionary result;
    result.set(kVLMediaCategoryDataKey, pf::Value(std::move(entries)));
    result.set(kVLMediaCategoryCountKey, std::move(count));
    result.set(kVLMediaCategoryTypeKey, pf::Value(type));
    return result;
}

std::shared_ptr<VLWebServiceConnection> VLBaseWebServiceAPI::connection() {
    return VLWebServiceEnvironment::current().connection;
}

std::shared_ptr<VLWebServiceFeatureGates> VLBaseWebServiceAPI::gates() {
    return VLWebServiceEnvironment::current().gates;
}

std::shared_ptr<VLWebServiceFilters> VLBaseWebServiceAPI::filters() {
    return VLWebServiceEnvironment::current().filters;
}
