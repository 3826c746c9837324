#include "app/connection/VLNetworkItem.h"

#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLLanguageSettings.h"

namespace {

/// The value, or none for the null marker.
const pf::Value* present(const pf::Dictionary& d, const char* key) {
    const pf::Value* v = d.find(key);
    return v && v->hasValue() ? v : nullptr;
}

std::optional<std::string> networkItemTextOf(const pf::Value* v) {
    if (!v) return std::nullopt;
    if (v->isString()) return v->stringValue();
    if (v->isNumber()) return v->stringValue();
    return std::nullopt;
}

}  // namespace

VLNetworkItem::VLNetworkItem() = default;

std::shared_ptr<VLNetworkItem> VLNetworkItem::initWithDictionary(const pf::Dictionary& dictionary) {
    auto item = std::make_shared<VLNetworkItem>();
    item->readDictionary(dictionary);
    return item;
}

void VLNetworkItem::readDictionary(const pf::Dictionary& d) {
    ssid = networkItemTextOf(present(d, "ssid"));
    if (const pf::Value* v = present(d, "mode")) mode = *v;
    if (const pf::Value* v = present(d, "rssi")) rssi = v->integerValue();
    const pf::Value* e = present(d, "encryption");
    encryption = e ? e->integerValue() : 0;
    if (const pf::Value* v = present(d, "trusted")) trusted = v->boolValue();
    if (const pf::Value* v = present(d, "hidden")) isHidden = v->boolValue();
    if (const pf::Value* v = present(d, "autoConnect")) shouldAutomaticallyConnect = v->boolValue();
    if (const pf::Value* v = d.find("isSecure"); v && v->hasValue()) setValueForUndefinedKey(*v, "isSecure");
    password = networkItemTextOf(present(d, "password"));
}

std::vector<std::shared_ptr<VLNetworkItem>> VLNetworkItem::arrayOfNetworkItemsFromResponse(const pf::Array& response) {
    std::vector<std::shared_ptr<VLNetworkItem>> items;
    for (const pf::Value& entry : response) {
        const pf::Dictionary* d = entry.dictionary();
        if (!d) continue;
        auto item = initWithDictionary(*d);
        if (isNilOrEmpty(item->ssid)) continue;
        items.push_back(std::move(item));
    }
    return items;
}

std::string VLNetworkItem::nameForNetworkEncryption(long long encryption) {
    switch (encryption) {
        case 1:
            return VLLocalizedString("None");
        case 2:
            return VLLocalizedString("WEP");
        case 3:
            return VLLocalizedString("WPA");
        case 4:
            return VLLocalizedString("WPA2");
        default:
            return "";
    }
}

void VLNetworkItem::setValueForUndefinedKey(const pf::Value& value, const std::string& key) {
    if (key == "password") {
        password = value.isNull() ? std::nullopt : networkItemTextOf(&value);
    } else if (key == "isSecure") {
        shouldSecureConnection =
            (value.isString() && value.stringValue() == "-1") || value.integerValue() == -1 || value.boolValue();
    } else if (key == "autoConnect") {
        shouldAutomaticallyConnect = value.boolValue();
    }
}

void VLNetworkItem::encodeWithCoder(pf::Dictionary& coder) const {
    if (ssid) coder.set(kVLNetworkItemSSIDKey, *ssid);
    if (mode.hasValue()) coder.set(kVLNetworkItemModeKey, mode);
    // The password is never written: stored descriptors are shared with the extensions.
    coder.set(kVLNetworkItemRSSIKey, rssi);
    coder.set(kVLNetworkItemEncryptionKey, encryption);
    coder.set(kVLNetworkItemTrustedKey, trusted);
    coder.set(kVLNetworkItemIsHiddenKey, isHidden);
    coder.set(kVLNetworkItemShouldAutomaticallyConnectKey, shouldAutomaticallyConnect);
    coder.set(kVLNetworkItemShouldSecureConnectionKey, shouldSecureConnection);
}

void VLNetworkItem::decodeFromCoder(const pf::Dictionary& c) {
    ssid = networkItemTextOf(c.find(kVLNetworkItemSSIDKey));
    mode = c[kVLNetworkItemModeKey];
    password = networkItemTextOf(c.find(kVLNetworkItemPasswordKey));
    rssi = c[kVLNetworkItemRSSIKey].integerValue();
    encryption = c[kVLNetworkItemEncryptionKey].integerValue();
    trusted = c[kVLNetworkItemTrustedKey].boolValue();
    isHidden = c[kVLNetworkItemIsHiddenKey].boolValue();
    shouldAutomaticallyConnect = c[kVLNetworkItemShouldAutomaticallyConnectKey].boolValue();
    shouldSecureConnection = c[kVLNetworkItemShouldSecureConnectionKey].boolValue();
}
