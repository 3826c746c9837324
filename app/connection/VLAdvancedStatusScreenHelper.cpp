/*
 * Fills one status record from the device's answers and decides row by row what the screen may
 * show. create() takes the name and security the connection manager already knows, then
 * subscribes; populateAdvancedStatusItem() starts requests for facts still absent, and the answers
 * come back as notifications, each to its own handler. A handler raises its flag in fetched_,
 * updates its part of item_ and usually reloads the screen through the weak delegate. Most row
 * tests combine flag and value: a row stays while its answer is pending and goes once the answer
 * came without a value.
 */
#include "app/connection/VLAdvancedStatusScreenHelper.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "platform/foundation/CharacterSet.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"

namespace {

// A function-local static, so it is built on first use whatever the start-up order. While it holds
// no function, iOSDeviceIpAddress() asks Reachability.
std::function<std::optional<std::string>()>& phoneAddressProvider() {
    static std::function<std::optional<std::string>()> provider;
    return provider;
}

std::shared_ptr<VLAPIVersionsManager> gates() {
    return VLAPIVersionsManager::sharedInstance();
}

// Absent stays absent, which lets the row hide. A value that is not a string, such as a channel
// sent as the number 6, is turned into text instead of being dropped.
std::optional<std::string> statusTextOf(const pf::Value& v) {
    if (!v.hasValue()) return std::nullopt;
    if (v.isString()) return v.stringValue();
    return v.description();
}

// Empty user info becomes null, which the handlers treat as an answer without data. The pointer
// refers into the notification, so it must not be kept after the handler returns.
const pf::Dictionary* infoOf(const pf::Notification& n) {
    return n.userInfo().empty() ? nullptr : &n.userInfo();
}

}  // namespace

// Observers are added only after make_shared has returned, because weak_from_this() is still empty
// inside a constructor. A helper built directly has neither observers nor starting facts.
std::shared_ptr<VLAdvancedStatusScreenHelper> VLAdvancedStatusScreenHelper::create() {
    auto helper = std::make_shared<VLAdvancedStatusScreenHelper>();
    helper->takeDeviceNameAndSecurity();
    helper->addNotificationObservers();
    return helper;
}

// The observer blocks hold the helper weakly, so a notification delivered from here on fails to
// lock it and does nothing.
VLAdvancedStatusScreenHelper::~VLAdvancedStatusScreenHelper() {
    tokens_.clear();
    delegate_.reset();
}

void VLAdvancedStatusScreenHelper::setPhoneAddressProvider(std::function<std::optional<std::string>()> provider) {
    phoneAddressProvider() = std::move(provider);
}

// Name and SSID are the same text, the current device's ssid; without a device both become absent.
// It overwrites the earlier values, since it runs at creation and again after each wake-up result.
void VLAdvancedStatusScreenHelper::takeDeviceNameAndSecurity() {
    const auto connection = VLPelloranConnectionManager::sharedInstance();
    const std::shared_ptr<VLPelloranNetworkItem> device = connection->currentDeviceItem();
    item_->currentlyConnectedServerName = device ? device->ssid : std::nullopt;
    item_->currentlyConnectedServerSSID = item_->currentlyConnectedServerName;
    item_->currentlyConnectedServerSecurity =
        transformWifiStatusIntoString(static_cast<long>(connection->pelloranWifiStatus()));
}

// The blocks capture a weak pointer, since with a strong one the helper's own subscriptions could
// keep it alive. The tokens are kept in tokens_ for the helper's lifetime.
void VLAdvancedStatusScreenHelper::addNotificationObservers() {
    std::weak_ptr<VLAdvancedStatusScreenHelper> weak = weak_from_this();
    auto center = pf::NotificationCenter::defaultCenter();
    // Ties a notification name to a member function. Locking first keeps the helper alive until
    // the handler returns.
    auto observe = [&](const char* name, void (VLAdvancedStatusScreenHelper::*handler)(const pf::Dictionary*)) {
        tokens_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const pf::Notification& n) {
            if (auto self = weak.lock()) ((*self).*handler)(infoOf(n));
        }));
    };
    observe(kVLAdvancedStatusScreenGetNetworkInfoNotification,
            &VLAdvancedStatusScreenHelper::getNetworkInfoFinishedNotification);
    observe(kVLAdvancedStatusScreenGetConnectedClientsNotification,
            &VLAdvancedStatusScreenHelper::getConnectedClientsFinishedNotification);
    observe(kVLAdvancedStatusScreenRequestGetDataRatesNotification,
            &VLAdvancedStatusScreenHelper::getGetDataRatesFinishedNotification);
    observe(kVLAdvancedStatusScreenGetChannelNotification,
            &VLAdvancedStatusScreenHelper::getChannelFinishedNotification);
    observe(kVLAdvancedStatusScreenRegisteClientNotification,
            &VLAdvancedStatusScreenHelper::getRegisterClientFinishedNotification);
    observe(kVLGetNetworkSecurityStatusFinishedNotification,
            &VLAdvancedStatusScreenHelper::getNetworkSecurityFinishedNotification);
    // This one is registered apart because its handler takes no user info: it reads the facts
    // again from the connection manager.
    tokens_.push_back(
        center->addObserverForName(kVLNetManWakeUpResultNotification, nullptr, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->wakeUpFinishedWithResult();
        }));
}

// Can be called repeatedly: a fact already present is not asked for again, while an empty client
// or data-rate list counts as missing. The phone's MAC address is not requested here; it arrives
// with the client registration answer.
void VLAdvancedStatusScreenHelper::populateAdvancedStatusItem() {
    const auto net = VLNetManager::sharedInstance();
    const auto g = gates();
    // One request brings both addresses, so either one missing is enough to send it.
    if ((!item_->currentlyConnectedServerMAC || !item_->currentlyConnectedServerIP) &&
        g->isGetNetworkInformationSupported())
        net->getAdvancedStatusNetworkInformation();
    if (item_->connectedClients.empty() && g->isGetConnectedClientsSupported())
        net->getAdvancedStatusConnectedClients();
    if (item_->dataRates.empty() && g->isGetDataRatesSupported()) net->getDataRatesInformation();
    // These three have no request of their own. The ping's result leads to
    // wakeUpFinishedWithResult(), which reads them again.
    if (!item_->currentlyConnectedServerSSID || !item_->currentlyConnectedServerSecurity ||
        !item_->currentlyConnectedServerName)
        net->wakeUpPing();
    if (!item_->currentlyConnectedServerChannel && g->isGetWiFiChannelSupported()) net->getWiFiChannelInformation();
    if (!item_->currentlyConnectedServerFirewallStatus && g->isNetworkSecurityStatusSupported())
        net->getNetworkSecurityStatus();
    // Read on the spot, without a request or a flag. The text is kept until the record is flushed.
    if (!item_->clientIP) item_->clientIP = iOSDeviceIpAddress();
}

// Only the data rates move to the new record; the other facts become absent, so the next populate
// asks for them. The flags stay as they were, so a row answered earlier hides until its new value
// arrives. Whoever still holds the old record no longer sees updates.
void VLAdvancedStatusScreenHelper::flushAdvancedStatusItem() {
    auto fresh = VLAdvancedScreenStatusItem::create();
    fresh->dataRates = std::move(item_->dataRates);
    item_ = std::move(fresh);
}

// MARK: - Answers

void VLAdvancedStatusScreenHelper::getNetworkInfoFinishedNotification(const pf::Dictionary* info) {
    // The flags go up and the old addresses go away before the reply is looked at, so an answer
    // without data hides both rows instead of leaving outdated addresses.
    fetched_.currentlyConnectedServerMAC = fetched_.currentlyConnectedServerIP = true;
    item_->currentlyConnectedServerIP.reset();
    item_->currentlyConnectedServerMAC.reset();
    if (info) {
        // The address shown belongs to the side the phone connects from: external when a router
        // lies between, internal when linked directly.
        const bool throughRouter = VLPelloranConnectionManager::sharedInstance()->isConnectedThroughRouter();
        const pf::Value& face = (*info)[throughRouter ? "external_interface" : "internal_interface"];
        item_->currentlyConnectedServerIP = statusTextOf(face["ip_address"]);
        item_->currentlyConnectedServerMAC = statusTextOf(face["mac_address"]);
    }
    updateSettingsTableViewWithNewData();
}

void VLAdvancedStatusScreenHelper::getConnectedClientsFinishedNotification(const pf::Dictionary* info) {
    // The list is rebuilt from nothing on each answer, so clients that have left disappear and
    // none is listed twice.
    fetched_.connectedClients = true;
    item_->connectedClients.clear();
    if (info) {
        if (const pf::Array* items = (*info)["items"].array()) {
            for (const pf::Value& entry : *items) {
                auto client = VLPelloranNetworkItem::create();
                const pf::Value& name = entry["name"];
                if (name.hasValue()) {
                    const std::string text = name.isString() ? name.stringValue() : name.description();
                    // Trimming serves only the test: a name of spaces becomes the localized
                    // "Unknown", while " Tablet " keeps its spaces. An entry without a name is
                    // still listed, with its address.
                    const bool blank =
                        pf::stringByTrimmingCharactersInSet(text, pf::CharacterSet::whitespaceAndNewlineCharacterSet())
                            .empty();
                    client->name = blank ? VLLocalizedString("Unknown") : text;
                }
                client->ipAddress = statusTextOf(entry["ip_address"]);
                item_->connectedClients.push_back(client);
            }
        }
    }
    updateSettingsTableViewWithNewData();
}

void VLAdvancedStatusScreenHelper::getGetDataRatesFinishedNotification(const pf::Dictionary* info) {
    fetched_.dataRates = true;
    // Unlike the other handlers, this one keeps the earlier values when the answer has no data.
    if (!info) return;
    const pf::Array* items = (*info)["items"].array();
    // A reply without an items array is asked for again after kDataRatesRetryDelay, 3 seconds,
    // with the old rates kept meanwhile. An empty array passes this check and clears the list.
    if (!info->contains("items") || !items) {
        VLNetManager::sharedInstance()->scheduleDataRatesInformation(kDataRatesRetryDelay);
        return;
    }
    item_->dataRates.clear();
    for (const pf::Value& entry : *items) {
        auto rate = VLPelloranNetworkItem::create();
        rate->ipAddress = statusTextOf(entry["ip_address"]);
        const long long traffic = entry["traffic"].integerValue();
        // Values below 1 are set to 0 before the cast to unsigned; otherwise -1 would become
        // 18446744073709551615 bytes.
        rate->dataRate = pf::format(
            "%@/s", humanReadableStringWithBytesValue(traffic < 1 ? 0 : static_cast<std::uint64_t>(traffic)));
        item_->dataRates.push_back(rate);
        updateSettingsTableViewWithNewData();
    }
}

void VLAdvancedStatusScreenHelper::getChannelFinishedNotification(const pf::Dictionary* info) {
    fetched_.currentlyConnectedServerChannel = true;
    // No data means no channel, and with the flag up that hides the row.
    item_->currentlyConnectedServerChannel = info ? statusTextOf((*info)["channel"]) : std::nullopt;
    updateSettingsTableViewWithNewData();
}

void VLAdvancedStatusScreenHelper::getRegisterClientFinishedNotification(const pf::Dictionary* info) {
    fetched_.clientMAC = true;
    item_->clientMAC = info ? statusTextOf((*info)["mac_address"]) : std::nullopt;
    updateSettingsTableViewWithNewData();
}

void VLAdvancedStatusScreenHelper::getNetworkSecurityFinishedNotification(const pf::Dictionary* info) {
    fetched_.currentlyConnectedServerFirewallStatus = true;
    // Starts absent and is stored at the end whatever happens, so a reply without usable data
    // clears the former status.
    std::optional<std::string> status;
    // The client-mode request hands the whole reply on under its own key.
    if (info && (*info)[kVLWSReply].dictionary()) info = (*info)[kVLWSReply].dictionary();
    if (info) {
        if (const pf::Dictionary* data = (*info)["data"].dictionary()) {
            const pf::Value& enabled = (*data)["security-enabled"];
            // The setting may come as text, number or boolean. Text passes unchanged; 1 or true
            // gives kVLOnKey and 0 or false gives kVLOffKey, so both forms read alike on screen.
            if (enabled.isString()) {
                status = enabled.stringValue();
            } else if (enabled.isNumber() || enabled.isBool()) {
                status = enabled.doubleValue() != 0 ? kVLOnKey : kVLOffKey;
            } else {
                status = statusTextOf(enabled);
            }
        }
    }
    item_->currentlyConnectedServerFirewallStatus = status;
    updateSettingsTableViewWithNewData();
}

// One result answers three rows, so their flags rise together before the facts are read again.
void VLAdvancedStatusScreenHelper::wakeUpFinishedWithResult() {
    fetched_.currentlyConnectedServerName = fetched_.currentlyConnectedServerSSID =
        fetched_.currentlyConnectedServerSecurity = true;
    takeDeviceNameAndSecurity();
    updateSettingsTableViewWithNewData();
}

// With no screen set, or one already gone, the answer stays in the record and nothing is reloaded.
void VLAdvancedStatusScreenHelper::updateSettingsTableViewWithNewData() {
    if (const std::shared_ptr<VLAdvancedStatusScreen> screen = delegate_.lock()) screen->reloadTableView();
}

// MARK: - Rows

bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerName() const {
    // Not yet answered: shown. Answered with a text: shown. Answered without one: hidden. Name,
    // SSID and security need no gate, as they come from the connection manager.
    return !fetched_.currentlyConnectedServerName || item_->currentlyConnectedServerName.has_value();
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerSSID() const {
    return !fetched_.currentlyConnectedServerSSID || item_->currentlyConnectedServerSSID.has_value();
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerSecurity() const {
    return !fetched_.currentlyConnectedServerSecurity || item_->currentlyConnectedServerSecurity.has_value();
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerMAC() const {
    // The gate is the same one populateAdvancedStatusItem() checks before asking. Without it, a
    // device lacking the call would keep this row waiting forever, since its flag would stay
    // false.
    return gates()->isGetNetworkInformationSupported() &&
           (!fetched_.currentlyConnectedServerMAC || item_->currentlyConnectedServerMAC.has_value());
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerIP() const {
    return gates()->isGetNetworkInformationSupported() &&
           (!fetched_.currentlyConnectedServerIP || item_->currentlyConnectedServerIP.has_value());
}
bool VLAdvancedStatusScreenHelper::shouldPresentConnectedClients() const {
    // The list always exists, so its row stays once answered.
    return gates()->isGetConnectedClientsSupported();
}
bool VLAdvancedStatusScreenHelper::shouldPresentDataRates() const {
    // As with the clients, an empty list does not hide the row; the gate alone decides.
    return gates()->isGetDataRatesSupported();
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerChannel() const {
    return gates()->isGetWiFiChannelSupported() &&
           (!fetched_.currentlyConnectedServerChannel || item_->currentlyConnectedServerChannel.has_value());
}
bool VLAdvancedStatusScreenHelper::shouldPresentCurrentlyConnectedServerFirewallStatus() const {
    return gates()->isNetworkSecurityStatusSupported() && (!fetched_.currentlyConnectedServerFirewallStatus ||
                                                           item_->currentlyConnectedServerFirewallStatus.has_value());
}
bool VLAdvancedStatusScreenHelper::shouldPresentClientMAC() const {
    // The gate is that of the registration call, whose answer carries this address.
    return gates()->isRegisterClientNameSupported() && (!fetched_.clientMAC || item_->clientMAC.has_value());
}

// MARK: - Texts

std::string VLAdvancedStatusScreenHelper::iOSDeviceIpAddress() const {
    std::optional<std::string> address;
    if (phoneAddressProvider()) {
        address = phoneAddressProvider()();
    } else {
        const std::string found = Reachability::getIPAddress(true);
        if (found != "0.0.0.0" && found.find(':') == std::string::npos) address = found;
    }
    return address && !address->empty() ? *address : std::string("error");
}

// The case numbers must match the values of pelloranWifiStatus(), which is cast to long for this
// call. Any other number gives no text, so the security row hides once the wake-up result is in.
std::optional<std::string> VLAdvancedStatusScreenHelper::transformWifiStatusIntoString(long status) {
    switch (status) {
        case 0:
            return VLLocalizedString(kVLAdvancedScreenSecurityStatusUnknownString);
        case 1:
            return VLLocalizedString(kVLAdvancedScreenSecurityStatusNoneString);
        case 2:
            return VLLocalizedString(kVLAdvancedScreenSecurityStatusWPAString);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> VLAdvancedStatusScreenHelper::transformNSNUMberWifiStatusIntoString(
    const pf::Value& status) {
    return transformWifiStatusIntoString(static_cast<long>(status.integerValue()));
}
