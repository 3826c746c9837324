// The device-settings operations: Wi-Fi client mode (over three slots), the
// bounce of this phone's Wi-Fi association, the host name, the NAS services
// and power modes, the view count, and two small readers of the manager's
// state. The request objects post their own results; the callbacks here only
// drop the object, keep a status record or start a wake-up ping.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLNetworkItem.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/core/NSDictionary+ModelItemAdditions.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEHTTPRequestDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLBounceWirelessClientAPI.h"
#include "app/webservice/VLEconoModeStatusAPI.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLGetMiniDLNAStatusAPI.h"
#include "app/webservice/VLGetSambaStatusAPI.h"
#include "app/webservice/VLMiniDLNAStatusAPI.h"
#include "app/webservice/VLSambaStatusAPI.h"
#include "app/webservice/VLSetConcurrentModeAPI.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PercentEncoding.h"

namespace {

using Family = VLNetManager::Family;

bool serviceIsUp() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

std::shared_ptr<VLAPIVersionsManager> gates() {
    return VLAPIVersionsManager::sharedInstance();
}

VLWebServiceNetwork networkOf(const std::shared_ptr<VLNetworkItem>& item) {
    VLWebServiceNetwork network;
    if (!item) return network;
    network.ssid = item->ssid.value_or("");
    network.encryption = static_cast<long>(item->encryption);
    network.password = item->password.value_or("");
    network.isHidden = item->isHidden;
    network.shouldAutomaticallyConnect = item->shouldAutomaticallyConnect;
    network.shouldSecureConnection = item->shouldSecureConnection;
    return network;
}

/// The view count's request receiver: it posts that the lists may reload.
/// A view of a video, song, photo or document also changes the recently
/// viewed list's count: the category counts are read again, so the menu's
/// Recent count follows what Recent holds (instead of waiting for the next ping).
std::shared_ptr<RQEHTTPRequestDelegate> viewCountReceiver(bool media) {
    auto make = [](bool recent) {
        auto r = std::make_shared<RQEHTTPRequestDelegate>();
        auto done = [](const std::shared_ptr<RQEHTTPRequest>&, const pf::Value&) {
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMarkAsRecentlyPlayedNotification);
        };
        r->setHandler(kRQERequestFinishedSelector,
                      [recent, done](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& value) {
                          done(request, value);
                          if (recent && serviceIsUp() && gates()->isGetCategoryCountSupported())
                              VLPelloranConnectionManager::sharedInstance()->getCategoryCount();
                      });
        r->setHandler(kRQERequestFailedSelector, done);
        return r;
    };
    static const std::shared_ptr<RQEHTTPRequestDelegate> views = make(false);
    static const std::shared_ptr<RQEHTTPRequestDelegate> recent = make(true);
    return media ? recent : views;
}

/// Escapes what would change the query (and anything not ASCII), keeping "/"
/// as older firmware reads the item path raw.
std::string viewsURLValue(const std::string& url) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : url) {
        const bool escape =
            c == '&' || c == '#' || c == '+' || c == '=' || c == '%' || c == ' ' || c < 0x20 || c >= 0x7F;
        if (escape) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

// MARK: - Wi-Fi client mode

std::shared_ptr<VLClientModeAPI> VLNetManager::newClientMode(Family family) {
    std::shared_ptr<VLClientModeAPI> made = VLClientModeAPI::create();
    // The replaced object reports to nobody.
    if (const auto& old = api(family)) old->setDelegate({});
    made->setDelegate(asDelegate());
    setAPI(family, made);
    return made;
}

void VLNetManager::getMaxClientLimit() {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getMaxClientLimit();
}

void VLNetManager::setMaxClientLimit(long limit) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->setMaxClientLimit(limit);
}

void VLNetManager::getWIFINetworks(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeScannerAPIFailed();
    if (const auto& scanner = api(Family::clientModeScanner)) scanner->cancel();
    newClientMode(Family::clientModeScanner)
        ->getWIFINetworks(network ? std::optional<VLWebServiceNetwork>(networkOf(network)) : std::nullopt);
}

void VLNetManager::getConnectedNetwork() {
    if (!serviceIsUp() || !gates()->isGetConnectedNetworkSupported()) {
        VLPelloranConnectionManager::sharedInstance()->setConnectedNetwork(std::nullopt);
        return clientModeScannerAPIFailed();
    }
    newClientMode(Family::clientModeScanner)->getConnectedNetwork();
}

void VLNetManager::getPasswordForNetwork(const std::string& ssid) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getPasswordForNetwork(ssid);
}

void VLNetManager::swithNetworkToAccessPointMode(const std::shared_ptr<VLPelloranNetworkItem>& device) {
    swithNetworkToAccessPointMode(device ? device->ipAddress : std::nullopt);
}

void VLNetManager::swithNetworkToAccessPointMode(const std::optional<std::string>& deviceAddress) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->swithNetworkToAccessPointMode(deviceAddress);
}

void VLNetManager::joinWIFINetwork(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->joinWIFINetwork(networkOf(network));
}

void VLNetManager::getNetworkSecurityStatus() {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getNetworkSecurityStatus();
}

void VLNetManager::changeNetworkSecurity(bool on) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->changeNetworkSecurity(on);
}

void VLNetManager::checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(bool getNetworkName) {
    if (!serviceIsUp()) return clientModeIsAPAPIFailed();
    // A running scan stops: the answer may move the device off its network.
    if (const auto& scanner = api(Family::clientModeScanner)) scanner->cancel();
    newClientMode(Family::clientModeIsAP)->checkIfNetworkIsAccessPointAndGetNetworkNameWhenDone(getNetworkName);
}

void VLNetManager::forgetNetwork(const std::string& ssid) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->forgetNetwork(ssid);
}

void VLNetManager::getNetworkDetails(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getNetworkDetails(networkOf(network));
}

void VLNetManager::setNetworkDetails(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->setNetworkDetails(networkOf(network));
}

void VLNetManager::getNetworkPreferred(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getNetworkPreferred(networkOf(network));
}

void VLNetManager::setNetworkPreferred(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->setNetworkPreferred(networkOf(network));
}

void VLNetManager::getSecure(const VLWebServiceNetwork& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->getSecure(network);
}

void VLNetManager::getSecure(const std::shared_ptr<VLNetworkItem>& network) {
    getSecure(networkOf(network));
}

void VLNetManager::setSecure(const std::shared_ptr<VLNetworkItem>& network) {
    if (!serviceIsUp()) return clientModeAPIFailed();
    newClientMode(Family::clientMode)->setSecure(networkOf(network));
}

void VLNetManager::clientModeAPIFinished() {
    detachAndDrop(Family::clientMode);
}
void VLNetManager::clientModeAPIFailed() {
    detachAndDrop(Family::clientMode);
    wakeUpPing();
}
void VLNetManager::clientModeScannerAPIFinished() {
    detachAndDrop(Family::clientModeScanner);
}
void VLNetManager::clientModeScannerAPIFailed() {
    detachAndDrop(Family::clientModeScanner);
    wakeUpPing();
}
void VLNetManager::clientModeIsAPAPIFinished() {
    detachAndDrop(Family::clientModeIsAP);
}
void VLNetManager::clientModeIsAPAPIFailed() {
    detachAndDrop(Family::clientModeIsAP);
    wakeUpPing();
}

// MARK: - Bounce and host name

void VLNetManager::bounceWirelessClientAsync(bool async) {
    detachAndDrop(Family::bounceWirelessClient);
    std::shared_ptr<VLBounceWirelessClientAPI> made = VLBounceWirelessClientAPI::create();
    setAPI(Family::bounceWirelessClient, made);
    made->setDelegate(
        std::static_pointer_cast<VLBounceWirelessClientAPIDelegate>(VLPelloranConnectionManager::sharedInstance()));
    made->bounceWirelessClientAsync(async);
}

void VLNetManager::getHostname() {
    if (!serviceIsUp()) return getHostnameAPIFailed();
    cancelGetHostnameAPIRequest();
    std::shared_ptr<VLGetHostnameAPI> made = VLGetHostnameAPI::create();
    setAPI(Family::getHostname, made);
    made->setDelegate(asDelegate());
    made->getHostname();
}

void VLNetManager::getHostnameAPIFailed() {
    detachAndDrop(Family::getHostname);
}

// MARK: - NAS services and power modes

namespace {

/// The running object cancelled, then a new one of the class in its place, the manager its delegate.
template <class T>
std::shared_ptr<T> replaceCancelling(VLNetManager& net, Family family, std::weak_ptr<VLWebServiceDelegate> delegate) {
    if (const auto& running = net.api(family)) running->cancel();
    std::shared_ptr<T> made = T::create();
    made->setDelegate(std::move(delegate));
    net.setAPI(family, made);
    return made;
}

}  // namespace

void VLNetManager::setMiniDLNAStatus(bool on) {
    if (!serviceIsUp() || !gates()->isSetMiniDLNAStatusSupported()) return setMiniDLNAStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLMiniDLNAStatusAPI>(*this, Family::miniDLNAStatus, asDelegate())->setMiniDLNAStatus(on);
}

void VLNetManager::getMiniDLNAStatus() {
    if (!serviceIsUp() || !gates()->isGetMiniDLNAStatusSupported()) return getMiniDLNAStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLGetMiniDLNAStatusAPI>(*this, Family::getMiniDLNAStatus, asDelegate())->getMiniDLNAStatus();
}

void VLNetManager::setSambaStatus(bool on) {
    if (!serviceIsUp() || !gates()->isSetSambaStatusSupported()) return setSambaStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLSambaStatusAPI>(*this, Family::sambaStatus, asDelegate())->setSambaStatus(on);
}

void VLNetManager::getSambaStatus() {
    if (!serviceIsUp() || !gates()->isGetSambaStatusSupported()) return getSambaStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLGetSambaStatusAPI>(*this, Family::getSambaStatus, asDelegate())->getSambaStatus();
}

void VLNetManager::econoModeStatus() {
    if (!serviceIsUp() || !gates()->isEconoModeStatusSupported()) return econoModeStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLEconoModeStatusAPI>(*this, Family::econoModeStatus, asDelegate())->econoModeStatus();
}

void VLNetManager::setEconoModeStatus(bool on) {
    if (!serviceIsUp() || !gates()->isEconoModeStatusSupported()) return econoModeStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLEconoModeStatusAPI>(*this, Family::econoModeStatus, asDelegate())->setEconoModeStatus(on);
}

void VLNetManager::setConcurrentModeWithStatus(bool on) {
    if (!serviceIsUp() || !gates()->isSetConcurrentModeSupported())
        return setConcurrentStatusAPIFailedWithError(nullptr);
    replaceCancelling<VLSetConcurrentModeAPI>(*this, Family::setConcurrentMode, asDelegate())
        ->setConcurrentModeWithStatus(on);
}

void VLNetManager::getMiniDLNAStatusAPIFinished(const VLEcoModeOperationStatusItem& item) {
    VLDataManager::sharedInstance()->setMiniDLNAOperationStatusItem(item);
    detachAndDrop(Family::getMiniDLNAStatus);
}
void VLNetManager::getMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::getMiniDLNAStatus);
}
void VLNetManager::setMiniDLNAStatusAPIFinished() {
    detachAndDrop(Family::miniDLNAStatus);
}
void VLNetManager::setMiniDLNAStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::miniDLNAStatus);
}
void VLNetManager::getSambaStatusAPIFinished(const VLEcoModeOperationStatusItem& item) {
    VLDataManager::sharedInstance()->setSambaOperationStatusItem(item);
    detachAndDrop(Family::getSambaStatus);
}
void VLNetManager::getSambaStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::getSambaStatus);
}
void VLNetManager::setSambaStatusAPIFinished() {
    detachAndDrop(Family::sambaStatus);
}
void VLNetManager::setSambaStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::sambaStatus);
}
void VLNetManager::econoModeStatusAPIFinished(const VLAllEcoModeOperationStatusItem& item) {
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(item);
    detachAndDrop(Family::econoModeStatus);
}
void VLNetManager::econoModeStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::econoModeStatus);
}
void VLNetManager::setEconoModeStatusAPIFinished() {
    detachAndDrop(Family::econoModeStatus);
}
void VLNetManager::setEconoModeStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::econoModeStatus);
}
void VLNetManager::setConcurrentModeStatusAPIFinished() {
    detachAndDrop(Family::setConcurrentMode);
}
void VLNetManager::setConcurrentStatusAPIFailedWithError(const pf::ErrorPtr&) {
    detachAndDrop(Family::setConcurrentMode);
}

// MARK: - View count and small readers

void VLNetManager::incViewCountOfItem(const pf::Value& item) {
    const std::shared_ptr<VLBaseItem> object = item.objectAs<VLBaseItem>();
    const pf::Dictionary* dictionary = item.dictionary();
    if ((!object && !dictionary) || !serviceIsUp()) return;
    unsigned long contentType = 0;
    bool libraryAsset = false, local = false;
    std::optional<std::string> url;
    if (object) {
        contentType = object->contentType();
        libraryAsset = object->isLibraryAsset();
        local = object->isLocalContentItem();
        url = object->url();
    } else {
        const pf::Value& u = (*dictionary)[kVLBaseItemUrl];
        if (u.isString()) url = u.stringValue();
        contentType = dictionary->contains(kVLBaseItemContentType)
                          ? contentTypeForKey(*dictionary, kVLBaseItemContentType)
                          : typeForKey(*dictionary, kVLBaseItemType);
        libraryAsset = (*dictionary)[kVLBaseItemIsLibraryAsset].boolValue();
        local = (*dictionary)[kVLBaseItemIsLocalContent].boolValue();
    }
    if (libraryAsset || !url || local) return;
    const bool recentList = gates()->isAddToRecentlyViewedItemsSupported() && contentType >= 1 && contentType <= 4;
    const std::string endpoint = recentList ? "addToRecentList.psp" : "views.psp";
    const std::string value = recentList ? encodedURLParameterString(*url) : viewsURLValue(*url);
    std::string type;
    switch (contentType) {
        case 1:
            type = "VIDEO";
            break;
        case 2:
            type = "MUSIC";
            break;
        case 3:
            type = "PHOTO";
            break;
        case 4:
            type = "DOC";
            break;
        case 14:
            type = "PL";
            break;
        default:
            type = "MISC";
            break;
    }
    if (value.empty()) return;
    const pf::URLPtr requestURL = URLForAPIMethod(endpoint, std::vector<std::string>{"url=" + value, "type=" + type});
    if (!requestURL) return;
    std::shared_ptr<RQEHTTPRequest> request = VLRequestBuilder(requestURL).makeRQEHTTPRequest();
    request->setDelegate(viewCountReceiver(contentType >= 1 && contentType <= 4));
    request->startAsynchronous();
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Net Manager - view count %@",
              VLRedactedURLString(requestURL->absoluteString()));
}

namespace {

/// The URL and temporary URL of each queued download, in queue order: of the
/// item under "item" in its user info, else of the item dictionary the
/// downloader keeps there (its downloads carry no item object).
std::vector<std::pair<std::string, std::optional<std::string>>> queuedDownloadTemporaryURLs(
    const std::shared_ptr<pf::OperationQueue>& queue) {
    std::vector<std::pair<std::string, std::optional<std::string>>> queued;
    if (!queue) return queued;
    for (const std::shared_ptr<pf::Operation>& operation : queue->operations()) {
        const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
        if (!request) continue;
        const pf::Value& info = request->userInfo();
        if (const std::shared_ptr<VLBaseItem> item = info["item"].objectAs<VLBaseItem>()) {
            if (std::optional<std::string> url = item->url())
                queued.emplace_back(std::move(*url), item->downloadTempURL());
            continue;
        }
        const pf::Dictionary* d = info[kVLDictionaryRepresentingVLBaseItemKey].dictionary();
        const std::string* url = d ? (*d)[kVLBaseItemUrl].string() : nullptr;
        const std::string* temporary = d ? (*d)[kVLBaseItemDownloadTempURL].string() : nullptr;
        // An empty temporary URL is none: nothing to hand on.
        if (url && temporary && !temporary->empty()) queued.emplace_back(*url, *temporary);
    }
    return queued;
}

void setTemporaryURLFromQueued(const std::shared_ptr<VLBaseItem>& target,
                               const std::vector<std::pair<std::string, std::optional<std::string>>>& queued) {
    const std::optional<std::string> url = target ? target->url() : std::nullopt;
    if (!url) return;
    // Every match in queue order: the last one wins.
    for (const auto& [queuedURL, temporary] : queued) {
        if (queuedURL == *url) target->setDownloadTempURL(temporary);
    }
}

}  // namespace

void VLNetManager::setTemporaryDownloadedItemURLForItem(const pf::Value& item) {
    setTemporaryURLFromQueued(item.objectAs<VLBaseItem>(), queuedDownloadTemporaryURLs(itemQueue));
}

void VLNetManager::setTemporaryDownloadedItemURLSForItems(const pf::Array& items) {
    // The queue is read once for the whole list: a page of a long listing costs nothing without downloads.
    const auto queued = queuedDownloadTemporaryURLs(itemQueue);
    if (queued.empty()) return;
    for (const pf::Value& item : items) setTemporaryURLFromQueued(item.objectAs<VLBaseItem>(), queued);
}
