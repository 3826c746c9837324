#include "app/foundation/NSURL_Additions.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLVersionComparator.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/Strings.h"
#include "platform/media/URLAsset.h"

namespace {

// Device kinds whose link-local names differ from the default's.
constexpr long kDeviceKindQuillon = 2;
constexpr long kDeviceKindMarrowind = 4;
constexpr long kDeviceKindTessaly = 6;
/// From this revision on, the kind-4 devices name themselves by a short UID.
constexpr char kShortUIDRevision[] = "3.0.0.102";

pf::URLPtr withQuery(std::string text, const VLQueryParameters& queryParameters) {
    if (queryParameters) text += "?" + pf::componentsJoinedByString(*queryParameters, "&");
    return pf::URL::URLWithString(text);
}

// A device item path goes into the agent's "url=" query value as it is, its
// escapes kept; only the characters that would end the value or change its
// meaning there are escaped, so a path cannot add query parameters.
std::string asQueryValue(std::string_view path) {
    std::string value;
    for (char c : path) {
        switch (c) {
            case '&':
                value += "%26";
                break;
            case '#':
                value += "%23";
                break;
            case '+':
                value += "%2B";
                break;
            case ' ':
                value += "%20";
                break;
            default:
                value += c;
        }
    }
    return value;
}

std::string shortUID(const std::string& uid) {
    const std::size_t length = pf::utf16Length(uid);
    const std::size_t start = length > 6 ? length - 6 : 0;
    return pf::substringWithRange(uid, pf::Range(start, std::min<std::size_t>(4, length - start)));
}

}  // namespace

pf::URLPtr quillonBaseURL() {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return nullptr;
    if (std::optional<VLHostedAgent> agent = connection->selectedAgent())
        return pf::URL::URLWithString(agent->cloudServerBaseUrl + encodedURLParameterString(agent->ID));
    std::optional<std::string> address = connection->pelloranIPAddress();
    if (!address) return nullptr;
    return pf::URL::URLWithString(kPelloranProtocol + *address);
}

pf::URLPtr URLForAPIMethod(std::string_view method) {
    return URLForAPIMethod(method, std::nullopt);
}

pf::URLPtr URLForAPIMethod(std::string_view method, const VLQueryParameters& queryParameters) {
    pf::URLPtr base = quillonBaseURL();
    if (!base) return nullptr;
    return withQuery(base->absoluteString() + "/" + std::string(method), queryParameters);
}

pf::URLPtr URLForAPIMethodQueryParametersIPAddress(std::string_view method, const VLQueryParameters& queryParameters,
                                                   std::string_view IPAddress) {
    return withQuery(kPelloranProtocol + std::string(IPAddress) + "/" + std::string(method), queryParameters);
}

pf::URLPtr URLForAPIMethodQueryParametersAddress(std::string_view method, const VLQueryParameters& queryParameters,
                                                 std::string_view address) {
    return withQuery(std::string(address) + "/" + std::string(method), queryParameters);
}

pf::URLPtr quillonAbsoluteURLForRelativePath(std::string_view relativePath) {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return nullptr;
    if (std::optional<VLHostedAgent> agent = connection->selectedAgent()) {
        return pf::URL::URLWithString(pf::format("%@%@/download.psp?url=%@", agent->cloudServerBaseUrl,
                                                 encodedURLParameterString(agent->ID), asQueryValue(relativePath)));
    }
    pf::URLPtr base = quillonBaseURL();
    if (!base) return nullptr;
    return pf::URL::URLWithString(relativePath, base);
}

pf::URLPtr absoluteURLForAddressRelativePath(std::string_view address, std::string_view relativePath) {
    pf::URLPtr base = pf::URL::URLWithString(address);
    if (!base) return nullptr;
    return pf::URL::URLWithString(relativePath, base);
}

pf::URLPtr absoluteURLForDeviceIPRelativePath(std::string_view IPAddress, std::string_view relativePath) {
    return absoluteURLForAddressRelativePath(kPelloranProtocol + std::string(IPAddress), relativePath);
}

pf::URLPtr convertURLForAirPlay(const pf::URLPtr& url) {
    if (!url) return nullptr;
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return url;
    if (std::optional<VLCurrentDevice> device = connection->currentDevice(); device && device->netInterfaces == 1)
        return url;
    const std::optional<std::string> address = connection->pelloranIPAddress();
    if (!address || address->empty()) return url;

    const long kind = connection->connectedZRVType();
    const char* prefix = kDurnixPelloran;
    if (kind == kDeviceKindQuillon) prefix = kHalvornLumen;
    if (kind == kDeviceKindMarrowind || kind == kDeviceKindTessaly) prefix = kBremtArdent;

    std::string uid = connection->UID().value_or(std::string());
    if (kind == kDeviceKindMarrowind) {
        const std::string revision = connection->pelloranRevision().value_or(std::string());
        if (VLVersionComparator::defaultComparator()->compareVersion(revision, kShortUIDRevision) !=
            pf::ComparisonResult::OrderedAscending)
            uid = shortUID(uid);
    }
    std::string host = pf::format("%@-%@.local", prefix, uid);
    if (std::optional<std::string> hostname = connection->hostname()) host = pf::format("%@.local", *hostname);

    // An IPv6 address stands in brackets as a host; the name replaces them too.
    std::string rewritten = pf::stringByReplacingOccurrencesOfString(url->absoluteString(), "[" + *address + "]", host,
                                                                     pf::CaseInsensitiveSearch);
    rewritten = pf::stringByReplacingOccurrencesOfString(rewritten, *address, host, pf::CaseInsensitiveSearch);
    return pf::URL::URLWithString(rewritten);
}

bool hasProtectedContent(const pf::URL& url) {
    return pf::URLAsset::create(pf::URL::URLWithString(url.absoluteString()))->hasProtectedContent();
}
