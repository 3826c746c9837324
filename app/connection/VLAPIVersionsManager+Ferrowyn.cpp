// The web file manager a NAS may carry: whether it is installed and mobile
// friendly, the NAS firmware version, and the signed link to it that the
// web-access server of the hosted service hands out (a token first, then the
// link, whose final address after redirects is what the web page opens).
// One running request per tag; replies arrive on the main thread.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLFerrowynNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEHTTPRequestDelegate.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPCookie.h"

// One request on its way, stored in `ferrowynCalls_` under its tag. The request pointer also
// serves as identity: a reply counts only if it comes from the request stored under that tag at
// that moment.
struct VLAPIVersionsManager::FerrowynCall {
    std::shared_ptr<RQEHTTPRequest> request;
    std::shared_ptr<RQEHTTPRequestDelegate> receiver;
    // How many resends led to this call. A newly started call has 0, and ferrowynRequestFailed
    // carries the count over to the replacement.
    long retries = 0;
};

namespace {

// No leading slash in either path: webAccessURL puts one between the host and what it is given.
constexpr char kTokenPath[] = "frontend/api/v1/pnx/getToken";
constexpr char kLinkPath[] = "frontend/api/v1/pnx/goToNas";

std::shared_ptr<VLFerrowynServices> services() {
    return VLNeighbour<VLFerrowynServices>();
}

// A free function, so the redirect handler can log without holding the manager.
void redirectLog(const std::string& message) {
    VLFileLogFrom("VLAPIVersionsManager", "request:willRedirectToURL:", VLLogLevelDebug, VLLogContextWebS, "%@",
                  message);
}

// A null request and a reply without a body both give an empty string. The bytes are copied as
// they are, with no decoding.
std::string bodyOf(const std::shared_ptr<RQEHTTPRequest>& request) {
    const std::optional<pf::Data> body = request ? request->responseData() : std::nullopt;
    return body ? std::string(body->begin(), body->end()) : std::string();
}

/// The address up to its path: the link's query names the account and carries its signature.
std::string shownInRedirectLog(const pf::URLPtr& url) {
    if (!url) return {};
    const std::string& text = url->absoluteString();
    // Without "?" or "#" the search gives npos and substr keeps the whole text.
    return VLRedactedURLString(text.substr(0, text.find_first_of("?#")));
}

bool isPlainASCII(const std::string& text) {
    // The unsigned type matters: where char is signed, a byte such as 0xC3 would be -61 and pass
    // the test. Empty text counts as plain, so the caller checks for emptiness itself.
    for (unsigned char c : text)
        if (c > 0x7f) return false;
    return true;
}

}  // namespace

// MARK: - Services' defaults

std::optional<std::string> VLFerrowynServices::remoteAccessUsername() const {
    // The leading "::" selects the free function; the bare name would find this method instead,
    // which takes no argument.
    return ::remoteAccessUsername(*sharedUserDefaults());
}
bool VLFerrowynServices::isCommunicatingWithRemoteNAS() const {
    return VLNeighbour<VLConnectionRemoteAccess>()->isCommunicatingWithRemoteNAS();
}
// Gives nullopt when no device is selected, and requestForFerrowynLink then sends nothing over the
// relay.
std::optional<std::string> VLFerrowynServices::selectedRelayDeviceID() const {
    const std::optional<VLRemoteDevice> device = VLNeighbour<VLConnectionRemoteAccess>()->selectedDevice();
    return device ? std::optional<std::string>(device->summary.ID) : std::nullopt;
}
void VLFerrowynServices::getAgents() {
    VLNeighbour<VLConnectionRemoteAccess>()->getAgents();
}
bool VLFerrowynServices::isConnectedToNASDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->isConnectedToNASDevice();
}
bool VLFerrowynServices::isBrisolaDevice() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName() == kVLDeviceNameHalvornBrisola;
}
// Gives nullopt both without a current device and for a device without an SSID. The link request
// uses the value as the name by which it looks up the device's UID.
std::optional<std::string> VLFerrowynServices::currentDeviceSSID() const {
    const std::shared_ptr<VLPelloranNetworkItem> device =
        VLPelloranConnectionManager::sharedInstance()->currentDeviceItem();
    return device ? device->ssid : std::nullopt;
}

// MARK: - Requests

pf::URLPtr VLAPIVersionsManager::webAccessURL(const std::string& pathAndQuery) {
    // The stored value is a bare host or host:port, without a scheme. Absent and empty both fall
    // back to the default. "host" becomes "host:443", while "host:8443" stays as it is.
    std::optional<std::string> host = pf::UserDefaults::standardUserDefaults()->stringForKey(kVLWebAccessHostKey);
    if (!host || host->empty()) host = kVLDefaultWebAccessHost;
    // Built from the web-access host itself: a device or agent URL's path never leaks into it.
    const std::string authority = host->find(':') == std::string::npos ? *host + ":443" : *host;
    // The path and query go in unchanged, so callers must have encoded each value already.
    return pf::URL::URLWithString("https://" + authority + "/" + pathAndQuery);
}

// Replaces whatever runs under `tag`: the old call is taken out and cancelled, then the new one is
// stored and started. A null `url` still cancels the old call and leaves the tag empty.
// `shownInLog` is written to the log as given, so the caller strips account data from it.
void VLAPIVersionsManager::startFerrowynRequest(long tag, const pf::URLPtr& url, const std::string& shownInLog) {
    std::shared_ptr<FerrowynCall> previous;
    {
        // The lock covers only the map. Cancelling happens after it is released, so nothing that
        // cancel calls into runs while the map is locked.
        std::lock_guard lock(ferrowynMutex_);
        auto found = ferrowynCalls_.find(tag);
        if (found != ferrowynCalls_.end()) {
            previous = found->second;
            ferrowynCalls_.erase(found);
        }
    }
    if (previous && previous->request) previous->request->clearDelegatesAndCancel();
    if (!url) {
        log("startFerrowynRequest", pf::format("%ld: no address to send to", tag));
        return;
    }
    auto call = std::make_shared<FerrowynCall>();
    call->request = VLRequestBuilder(url).makeRQEHTTPRequest();
    call->receiver = std::make_shared<RQEHTTPRequestDelegate>();
    call->request->setTag(tag);
    // The handlers hold the manager weakly. A strong pointer would close a ring from the manager
    // through `ferrowynCalls_`, the receiver and its handler back to the manager. shared_from_this
    // requires that a shared_ptr already owns the manager.
    std::weak_ptr<VLAPIVersionsManager> weak = std::static_pointer_cast<VLAPIVersionsManager>(
        std::static_pointer_cast<VLBaseWebServiceAPI>(shared_from_this()));
    call->receiver->setHandler(kRQERequestFinishedSelector,
                               [weak, tag](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                   if (const auto self = weak.lock()) self->ferrowynRequestFinished(tag, request);
                               });
    call->receiver->setHandler(kRQERequestFailedSelector,
                               [weak, tag](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                   if (const auto self = weak.lock()) self->ferrowynRequestFailed(tag, request);
                               });
    // Installed for every tag, not just the link. The handler itself sends the request on to the
    // new address, and each redirect also asks for the agents again.
    call->receiver->setHandler(kRQERequestWillRedirectToURLSelector, [](const std::shared_ptr<RQEHTTPRequest>& request,
                                                                        const pf::Value& newURL) {
        const pf::URLPtr to = newURL.objectAs<pf::URL>();
        const pf::URLPtr from = request->url();
        redirectLog(pf::format("%@ -> %@", shownInRedirectLog(from), shownInRedirectLog(to)));
        request->redirectToURL(to);
        services()->getAgents();
    });
    call->request->setDelegate(call->receiver);
    {
        // Stored before the start: a quick reply must find its entry, since the reply handlers
        // drop a request the map doesn't hold.
        std::lock_guard lock(ferrowynMutex_);
        ferrowynCalls_[tag] = call;
    }
    log("startFerrowynRequest", pf::format("%ld request %@", tag, shownInLog));
    call->request->startAsynchronous();
}

void VLAPIVersionsManager::ferrowynRequestFailed(long tag, const std::shared_ptr<RQEHTTPRequest>& request) {
    std::shared_ptr<FerrowynCall> call;
    {
        std::lock_guard lock(ferrowynMutex_);
        auto found = ferrowynCalls_.find(tag);
        // A late failure from a replaced or cancelled request ends here and can't disturb its
        // successor.
        if (found == ferrowynCalls_.end() || found->second->request != request) return;
        call = found->second;
    }
    log("ferrowynRequestFailed", pf::format("%ld request failed", tag));
    // Retries are counted per request: a failure here never touches the API list.
    if (call->retries >= maxRetryCount() || !request) {
        // Giving up only removes the call; the stored token, link and flags keep their values.
        std::lock_guard lock(ferrowynMutex_);
        ferrowynCalls_.erase(tag);
        return;
    }
    // With a maxRetryCount() of 2, the failures at 0 and 1 send again and the one at 2 gives up,
    // which makes three sends in all.
    const long retries = call->retries + 1;
    // The original address comes first, so a retry goes through the redirects from their beginning
    // and not from where the failed request had got to.
    const pf::URLPtr url = request->originalURL() ? request->originalURL() : request->url();
    // The numeric order of the tags matters: from kFerrowynTokenTag upwards only the host is
    // logged. A new request whose query names the account needs a tag in that range.
    startFerrowynRequest(
        tag, url, tag >= kFerrowynTokenTag ? url->host().value_or("") : VLRedactedURLString(url->absoluteString()));
    // The new call starts at 0, so the count is set afterwards. Its entry may be gone by then
    // through a quick reply or a cancel, hence the second lookup.
    std::lock_guard lock(ferrowynMutex_);
    if (auto found = ferrowynCalls_.find(tag); found != ferrowynCalls_.end()) found->second->retries = retries;
}

// The entry is removed before the reply is handled, so a reply is used once and its tag is free
// for a follow-up. A status other than 200 still arrives here, not in ferrowynRequestFailed, and
// is not retried.
void VLAPIVersionsManager::ferrowynRequestFinished(long tag, const std::shared_ptr<RQEHTTPRequest>& request) {
    {
        std::lock_guard lock(ferrowynMutex_);
        auto found = ferrowynCalls_.find(tag);
        if (found == ferrowynCalls_.end() || found->second->request != request) return;
        ferrowynCalls_.erase(found);
    }
    const long status = request->responseStatusCode();
    switch (tag) {
        case kFerrowynInstalledTag: {
            const bool installed = status == 200;
            // Called before the lock is taken, because starting a request locks the same mutex.
            // Any status other than 200 leaves the mobile-friendly flag as it was.
            if (installed) isFerrowynMobileFriendlyRequest();
            {
                std::lock_guard lock(ferrowynMutex_);
                isFerrowynInstalled_ = installed;
            }
            log("requestFinished", pf::format("Ferrowyn installed: status %ld, %d", status, installed ? 1 : 0));
            break;
        }
        case kFerrowynMobileFriendlyTag: {
            bool friendly = false;
            if (status == 200) {
                // A reply with "is_mobilefriendly": false still sets the flag; one without the
                // key, or that isn't a dictionary, clears it.
                const pf::Value reply = pf::JSON::JSONObjectWithString(bodyOf(request));
                // Its presence counts, whatever its value.
                friendly = reply.isDictionary() && !reply["is_mobilefriendly"].isNone();
            }
            std::lock_guard lock(ferrowynMutex_);
            isFerrowynMobileFriendly_ = friendly;
            break;
        }
        case kBrisolaFWVersionTag: {
            const std::string text = bodyOf(request);
            // The device is checked again on arrival, as another may have been connected since the
            // request went out. Each early exit leaves the version unset, because
            // getBrisolaFWVersionRequest cleared it before sending.
            if (text.empty() || !isPlainASCII(text) || !services()->isBrisolaDevice()) break;
            // In "<info><soft_version>2.40</soft_version></info>" the opening tag is at 6 and is
            // 14 long, so the value starts at 20, the closing tag is at 24 and "2.40" remains.
            const std::size_t open = text.find("<soft_version>");
            const std::size_t close = text.find("</soft_version>");
            if (open == std::string::npos || close == std::string::npos || close < open) break;
            const std::size_t start = open + std::string_view("<soft_version>").size();
            // Both positions are unsigned, so close - start must never go below zero.
            if (close < start) break;
            const std::string version = text.substr(start, close - start);
            {
                std::lock_guard lock(ferrowynMutex_);
                brisolaFWVersionString_ = version;
            }
            log("requestFinished", pf::format("Brisola firmware version %@", version));
            break;
        }
        case kFerrowynTokenTag: {
            if (status != 200) {
                std::lock_guard lock(ferrowynMutex_);
                // An empty string marks a refused request. It differs from nullopt, which stands
                // for no token asked for, a reset, or a reply without a token string.
                ferrowynToken_ = std::string();
                break;
            }
            const pf::Value reply = pf::JSON::JSONObjectWithString(bodyOf(request));
            const pf::Value& token = reply["data"]["token"];
            {
                std::lock_guard lock(ferrowynMutex_);
                ferrowynToken_ = token.isString() ? std::optional<std::string>(token.stringValue()) : std::nullopt;
            }
            // Runs after the lock is released, since the method locks the mutex again to read the
            // token. Given nullopt, it logs that and sends nothing.
            requestForFerrowynLink();
            break;
        }
        case kFerrowynLinkTag: {
            if (status != 200) {
                std::lock_guard lock(ferrowynMutex_);
                // A refused link is stored as an empty string, and the delegate is not told.
                ferrowynLink_ = std::string();
                break;
            }
            // The cookies go into the shared storage before the delegate hears of the link, so
            // they are in place if it opens the page at once.
            saveCookieFromRQERequest(request);
            const pf::URLPtr reached = request->url();
            const std::string link = reached ? reached->absoluteString() : std::string();
            std::shared_ptr<VLLinkToFerrowynDelegate> delegate;
            {
                std::lock_guard lock(ferrowynMutex_);
                ferrowynLink_ = link;
                // Turned into a strong pointer under the lock but called after it, so the delegate
                // lives through the call and may use the manager's getters from within it.
                delegate = ferrowynDelegate_.lock();
            }
            if (delegate && delegate->respondsToFerrowynLinkChanged()) delegate->ferrowynLinkChanged(link);
            break;
        }
        default:
            break;
    }
}

void VLAPIVersionsManager::isFerrowynAppInstalledRequest() {
    const pf::URLPtr url = URLForAPIMethod("apps/ferrowyn");
    startFerrowynRequest(kFerrowynInstalledTag, url, url ? VLRedactedURLString(url->absoluteString()) : "");
}

void VLAPIVersionsManager::isFerrowynMobileFriendlyRequest() {
    const pf::URLPtr url = URLForAPIMethod("apps/ferrowyn/info");
    startFerrowynRequest(kFerrowynMobileFriendlyTag, url, url ? VLRedactedURLString(url->absoluteString()) : "");
}

void VLAPIVersionsManager::getBrisolaFWVersionRequest() {
    {
        // Cleared before sending, so brisolaFWVersion() gives nullopt until a valid reply comes,
        // not the version of an earlier device.
        std::lock_guard lock(ferrowynMutex_);
        brisolaFWVersionString_.reset();
    }
    const pf::URLPtr url = URLForAPIMethod("info");
    startFerrowynRequest(kBrisolaFWVersionTag, url, url ? VLRedactedURLString(url->absoluteString()) : "");
}

// First step of a chain: the token reply asks for the link, and the link reply informs the
// delegate. Without a user name nothing is sent and the stored token and link stay.
void VLAPIVersionsManager::requestForFerrowynAuthToken() {
    const std::optional<std::string> user = services()->remoteAccessUsername();
    if (!user || user->empty()) {
        log("requestForFerrowynAuthToken", "no RA username to request token");
        return;
    }
    // The user name is an e-mail address: encoded, so that "&", "=", "#" or "+" stay inside the value.
    const pf::URLPtr url =
        webAccessURL(pf::format("%@?UID=%@", std::string(kTokenPath), encodedURLParameterString(*user)));
    // The log names the host only: the query identifies the account.
    startFerrowynRequest(kFerrowynTokenTag, url, url ? url->host().value_or("") : "");
}

void VLAPIVersionsManager::requestForFerrowynLink() {
    const std::shared_ptr<VLFerrowynServices> s = services();
    const std::optional<std::string> user = s->remoteAccessUsername();
    const bool throughRelay = s->isCommunicatingWithRemoteNAS();
    std::optional<std::string> deviceUID;
    if (throughRelay) {
        deviceUID = s->selectedRelayDeviceID();
    } else if (s->isConnectedToNASDevice()) {
        const std::optional<std::string> ssid = s->currentDeviceSSID();
        deviceUID = ssid ? s->getUIDForLANRADeviceWithName(*ssid) : std::nullopt;
    } else {
        // Neither relay nor NAS: the UID is empty but present, so it passes the check for missing
        // arguments and goes out as an empty PUID. A nullopt from the other two branches stops the
        // request.
        deviceUID = std::string();
    }
    std::optional<std::string> token;
    {
        std::lock_guard lock(ferrowynMutex_);
        token = ferrowynToken_;
    }
    if (!token) {
        log("requestForFerrowynLink", "no token to request the link");
        return;
    }
    // The signature is made from the raw token and UID; encoding happens only when the query is
    // built.
    const std::optional<std::string> signature =
        deviceUID ? s->didGenerateSignatureWithToken(*token, *deviceUID) : std::nullopt;
    if (!user || !deviceUID || !signature) {
        log("requestForFerrowynLink", "arguments missing to request the link");
        return;
    }
    // Each value is encoded by itself, so a signature such as "a+b=" travels as "a%2Bb%3D" and
    // can't break up the query.
    std::string query = pf::format("UID=%@&PUID=%@&SIG=%@", encodedURLParameterString(*user),
                                   encodedURLParameterString(*deviceUID), encodedURLParameterString(*signature));
    if (throughRelay) query.append("&bypassLanConnection=true");
    const pf::URLPtr url = webAccessURL(pf::format("%@?%@", std::string(kLinkPath), query));
    startFerrowynRequest(kFerrowynLinkTag, url, url ? url->host().value_or("") : "");
}

bool VLAPIVersionsManager::isFerrowynAppInstalled() const {
    std::lock_guard lock(ferrowynMutex_);
    return isFerrowynInstalled_;
}
bool VLAPIVersionsManager::isFerrowynAppMobileFriendly() const {
    std::lock_guard lock(ferrowynMutex_);
    return isFerrowynMobileFriendly_;
}
std::optional<std::string> VLAPIVersionsManager::brisolaFWVersion() const {
    std::lock_guard lock(ferrowynMutex_);
    return brisolaFWVersionString_;
}
std::optional<std::string> VLAPIVersionsManager::ferrowynToken() const {
    std::lock_guard lock(ferrowynMutex_);
    return ferrowynToken_;
}
std::optional<std::string> VLAPIVersionsManager::getFerrowynLink() const {
    std::lock_guard lock(ferrowynMutex_);
    return ferrowynLink_;
}
// Overwrites the stored link without informing the delegate.
void VLAPIVersionsManager::setFinalFerrowynLink(const std::string& link) {
    std::lock_guard lock(ferrowynMutex_);
    ferrowynLink_ = link;
}
// Clears only the token and the link. Running requests go on and may fill them again;
// cancelFerrowynRequests stops those first.
void VLAPIVersionsManager::resetFerrowynInfo() {
    std::lock_guard lock(ferrowynMutex_);
    ferrowynToken_.reset();
    ferrowynLink_.reset();
}
void VLAPIVersionsManager::setFerrowynDelegate(std::weak_ptr<VLLinkToFerrowynDelegate> delegate) {
    std::lock_guard lock(ferrowynMutex_);
    ferrowynDelegate_ = std::move(delegate);
}

void VLAPIVersionsManager::cancelFerrowynRequests() {
    std::map<long, std::shared_ptr<FerrowynCall>> calls;
    {
        std::lock_guard lock(ferrowynMutex_);
        // Emptying the map in one step means that a reply still to be checked finds no entry and
        // is dropped. The cancelling then works on the local copy, without the lock.
        calls.swap(ferrowynCalls_);
    }
    for (const auto& [tag, call] : calls)
        if (call->request) call->request->clearDelegatesAndCancel();
    // Must stay outside the locked block above, because it takes the same mutex.
    resetFerrowynInfo();
}

void VLAPIVersionsManager::saveCookieFromRQERequest(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const pf::URLPtr url = request->url();
    if (!url) return;
    // The cookies are stored under the address the request ended at, which after redirects is not
    // the one first asked for.
    pf::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(request->requestCookies(), *url, url.get());
}
