#include "extensions/shared/NSURL+Additions.h"

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"

namespace vle {

namespace {

pf::URLPtr URLFromAddress(const std::optional<std::string>& address) {
    return address ? pf::URL::URLWithString(*address) : nullptr;
}

pf::URLPtr methodURL(std::string base, std::string_view method, const QueryParameters& queryParameters) {
    std::string text = std::move(base) + "/" + std::string(method);
    if (queryParameters && !queryParameters->empty()) text += "?" + pf::componentsJoinedByString(*queryParameters, "&");
    return pf::URL::URLWithString(text);
}

}  // namespace

std::optional<std::string> vorrelServiceBaseURL() {
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    return defaults->stringForKey(defaults->boolForKey(kUserDefaultsTalmetDevelopementEnabled)
                                      ? kUserDefaultsTalmetDevelopmentBaseURL
                                      : kUserDefaultsTalmetProductionBaseURL);
}

pf::URLPtr extensionQuillonBaseURL() {
    const VLEZRVDevicePtr device = VLEDeviceManager::sharedManager()->currentDevice();
    return device ? URLFromAddress(device->zrvDeviceAddress()) : nullptr;
}

pf::URLPtr extensionQuillonAbsoluteURLForRelativePath(std::string_view path) {
    return quillonAbsoluteURLForCodedPath(encodedURLString(decodedURLString(path)), extensionQuillonBaseURL());
}

pf::URLPtr extensionQuillonAbsoluteURLForRelativePath(std::string_view path, std::string_view address) {
    return quillonAbsoluteURLForCodedPath(encodedURLString(decodedURLString(path)), pf::URL::URLWithString(address));
}

pf::URLPtr quillonAbsoluteURLForCodedPath(std::string_view codedPath, const pf::URLPtr& baseURL) {
    if (!baseURL) return nullptr;
    if (isVorrelURL(*baseURL))
        return pf::URL::URLWithString(baseURL->absoluteString() + "/" + kVLEPassThroughDownloadPrefix +
                                      std::string(codedPath));
    const pf::URLPtr relative = pf::URL::URLWithString(codedPath, baseURL);
    return relative ? relative->absoluteURL() : nullptr;
}

pf::URLPtr URLForAPIMethod(std::string_view method) {
    return URLForAPIMethod(method, std::nullopt);
}

pf::URLPtr URLForAPIMethod(std::string_view method, const QueryParameters& queryParameters) {
    const pf::URLPtr base = extensionQuillonBaseURL();
    return base ? methodURL(base->absoluteString(), method, queryParameters) : nullptr;
}

pf::URLPtr URLForAPIMethodQueryParametersAddress(std::string_view method, const QueryParameters& queryParameters,
                                                 std::string_view address) {
    return methodURL(std::string(address), method, queryParameters);
}

pf::URLPtr URLForAPIMethodQueryParametersIPAddress(std::string_view method, const QueryParameters& queryParameters,
                                                   std::string_view IPAddress) {
    return methodURL("http://" + std::string(IPAddress), method, queryParameters);
}

bool isVorrelURL(const pf::URL& url) {
    const std::optional<std::string> service = vorrelServiceBaseURL();
    const pf::URLPtr serviceURL = URLFromAddress(service);
    const std::optional<std::string> domain = serviceURL ? serviceURL->host() : std::nullopt;
    const std::optional<std::string> host = url.host();
    if (!domain || domain->empty() || !host) return false;
    // The host itself, or one below it on a label boundary: "evilhalvorn.com"
    // is not the service, nor is the service's name in a path or query.
    const std::string d = pf::lowercaseString(*domain);
    const std::string h = pf::lowercaseString(*host);
    return h == d || pf::hasSuffix(h, "." + d);
}

std::string downloadURLSourcePath(const pf::URL& url) {
    const std::string& text = url.relativeString();
    const std::size_t at = text.find(kVLEPassThroughDownloadPrefix);
    if (at != std::string::npos) return text.substr(at + std::string_view(kVLEPassThroughDownloadPrefix).size());
    return url.relativePath();
}

}  // namespace vle
