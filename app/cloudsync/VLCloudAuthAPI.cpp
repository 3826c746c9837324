#include "app/cloudsync/VLCloudAuthAPI.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"

namespace {

constexpr char kDropboxCookieDomainPart[] = "dropbox";
constexpr char kDropboxLocaleKey[] = "locale";

bool isDropboxType(long type) {
    return type == kVLCloudTypeDropbox || type == kVLCloudTypeMarrowindDropbox;
}

}  // namespace

std::shared_ptr<VLCloudAuthAPI> VLCloudAuthAPI::create() {
    return std::shared_ptr<VLCloudAuthAPI>(new VLCloudAuthAPI());
}

std::string VLCloudAuthAPI::dropboxLocaleForLanguage(long languageIndex) {
    switch (languageIndex) {
        case 1:
            return "fr";
        case 2:
            return "es";
        case 3:
            return "de";
        case 4:
            return "pt_BR";
        case 5:
            return "it";
        case 6:
            return "ja";
        case 7:
            return "ko";
        case 9:
            return "ru";
        case 10:
            return "zh_CN";
        case 11:
            return "zh_TW";
        default:
            // Dutch and Turkish pages are not offered: English.
            return "en";
    }
}

void VLCloudAuthAPI::clearCookiesForCloudType(long cloudType) {
    if (!isDropboxType(cloudType)) return;
    // The sign-in page starts without a remembered sign-in.
    pf::HTTPCookieStorage& storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const pf::HTTPCookiePtr& cookie : storage.cookies()) {
        if (cookie->domain().find(kDropboxCookieDomainPart) != std::string::npos) storage.deleteCookie(*cookie);
    }
}

bool VLCloudAuthAPI::isOnDeviceOrigin(const std::string& url) {
    const pf::URLPtr requested = pf::URL::URLWithString(url);
    const pf::URLPtr base = quillonBaseURL();
    if (!requested || !base || !requested->scheme() || !requested->host() || !base->scheme() || !base->host())
        return false;
    if (pf::lowercaseString(*requested->scheme()) != pf::lowercaseString(*base->scheme())) return false;
    if (pf::lowercaseString(*requested->host()) != pf::lowercaseString(*base->host())) return false;
    if (requested->port() != base->port()) return false;
    // Under the base's path, on a segment boundary.
    std::string prefix = base->path();
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return (requested->path() + "/").rfind(prefix, 0) == 0;
}

void VLCloudAuthAPI::getCloudAuthUrlForCloudType(long cloudType) {
    setCloudType(cloudType);
    operation_ = Operation::authURL;
    Member m;
    m.method = "getCloudAuthUrlForCloudType";
    m.logName = "Cloud Auth";
    m.selector = "cloudAuthFinished:";
    m.callback = &VLCloudServiceAPIDelegate::cloudAuthFinished;
    clearCookiesForCloudType(cloudType);
    VLWebServiceCall call;
    if (cloudType == kVLCloudTypeDropbox || cloudType == kVLCloudTypeGoogleDrive) {
        call.endpoint = cloudAuthURLString();
        call.parameters.push_back(number("serviceID", cloudType));
    } else if (cloudType == kVLCloudTypeMarrowindDropbox) {
        call.endpoint = cloudAuthURLString();
    }
    call.tag = kAuthURLTag;
    call.timeOutSeconds = kVLCloudRequestTimeOutSeconds;
    startMember(m, call);
}

void VLCloudAuthAPI::getCloudAuthorizedWithURL(const std::string& url, long cloudType) {
    setCloudType(cloudType);
    operation_ = Operation::authorize;
    Member m;
    m.method = "getCloudAuthorizedWithURL";
    m.logName = "Cloud Authorize";
    m.selector = "cloudAuthorizeFinished:";
    m.callback = &VLCloudServiceAPIDelegate::cloudAuthorizeFinished;
    VLWebServiceCall call;
    // Only the device's own page: a page of another origin is never requested.
    if (isOnDeviceOrigin(url)) call.absoluteURL = url;
    startMember(m, call);
}

void VLCloudAuthAPI::setAuthorizedCloudService(const std::string& accessToken, const std::string& refreshToken,
                                               const std::string& expiryDate) {
    setCloudType(kVLCloudTypeGoogleDrive);
    operation_ = Operation::token;
    Member m;
    m.method = "setAuthorizedCloudService";
    m.logName = "Cloud Authorize Google";
    m.selector = "cloudAuthorizeFinished:";
    m.callback = &VLCloudServiceAPIDelegate::cloudAuthorizeFinished;
    m.quiet = true;
    VLWebServiceCall call;
    call.endpoint = authorizeCloudString();
    // Encoded, so that "&", "+" or "#" in a token reach the device as they are.
    call.parameters = {number("serviceID", kVLCloudTypeGoogleDrive), encoded("token", accessToken),
                       encoded("refresh_token", refreshToken), encoded("token_expiry", expiryDate),
                       plain("pnx_auth", "1")};
    startMember(m, call);
}

void VLCloudAuthAPI::handleReply(const pf::Value& reply, const VLWebServiceResponse& response) {
    if (!hasExactOKStat(reply)) {
        fail(response);
        return;
    }
    if (operation_ != Operation::authURL) {
        succeed(pf::Dictionary{{kVLCloudResultSuccessKey, true},
                               {kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType())}});
        return;
    }
    const pf::Dictionary* data = dataOf(reply);
    if (!data) {
        fail(response);
        return;
    }
    pf::Dictionary result;
    if (const std::string* page = (*data)[kVLCloudResultAuthURLKey].string()) {
        std::string address = *page;
        if (isDropboxType(cloudType()))
            address += std::string("&") + kDropboxLocaleKey + "=" + dropboxLocaleForLanguage(currentVLLanguage());
        result.set(kVLCloudResultAuthURLKey, address);
        result.set(kVLCloudResultSuccessKey, true);
        result.set(kVLCloudResultCloudTypeKey, static_cast<unsigned long>(cloudType()));
    }
    succeed(result);
}

void VLCloudAuthAPI::willReportSuccess() {
    if (operation_ != Operation::token) return;
    // The device holds a token now: later sign-ins need no exchange.
    const auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(true, kVLSetGoogleTokenKey);
    defaults->synchronize();
}
