#pragma once

// One Wi-Fi network as a wireless drive reports it (its network list and
// network details), and the base of the storage-device descriptor. Archived
// with fixed keys that the app extensions read too; a password is never
// written to the archive.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

// Archive keys.
inline constexpr char kVLNetworkItemSSIDKey[] = "com.halvorn.pelloran.vlnetworkitem.ssidKey";
inline constexpr char kVLNetworkItemModeKey[] = "com.halvorn.pelloran.vlnetworkitem.modeKey";
inline constexpr char kVLNetworkItemPasswordKey[] = "com.halvorn.pelloran.vlnetworkitem.passwordKey";
inline constexpr char kVLNetworkItemRSSIKey[] = "com.halvorn.pelloran.vlnetworkitem.rssiKey";
inline constexpr char kVLNetworkItemEncryptionKey[] = "com.halvorn.pelloran.vlnetworkitem.encryptionKey";
inline constexpr char kVLNetworkItemTrustedKey[] = "com.halvorn.pelloran.vlnetworkitem.trustedKey";
inline constexpr char kVLNetworkItemIsHiddenKey[] = "com.halvorn.pelloran.vlnetworkitem.isHiddenKey";
inline constexpr char kVLNetworkItemShouldAutomaticallyConnectKey[] =
    "com.halvorn.pelloran.vlnetworkitem.shouldAutomaticallyConnectKey";
inline constexpr char kVLNetworkItemShouldSecureConnectionKey[] =
    "com.halvorn.pelloran.vlnetworkitem.shouldSecureConnectionKey";

class VLNetworkItem : public pf::Observable, public pf::Coding {
public:
    VLNetworkItem();
    /// From the device's JSON dictionary of one network; null markers count as absent.
    static std::shared_ptr<VLNetworkItem> initWithDictionary(const pf::Dictionary& dictionary);
    /// The items of a network list, in order, without those lacking an SSID.
    static std::vector<std::shared_ptr<VLNetworkItem>> arrayOfNetworkItemsFromResponse(const pf::Array& response);
    /// "None" (1), "WEP" (2), "WPA" (3), "WPA2" (4), localized; "" for any other code.
    static std::string nameForNetworkEncryption(long long encryption);

    /// Reads the details dictionary's names that are not field names
    /// ("password", "isSecure", "autoConnect"); others are ignored.
    void setValueForUndefinedKey(const pf::Value& value, const std::string& key);
    bool isSecureNetwork() const { return encryption != 1; }

    std::optional<std::string> ssid;
    pf::Value mode;
    std::optional<std::string> password;
    long long rssi = 0;
    /// 1 None, 2 WEP, 3 WPA, 4 WPA2; 0 when the device sent none.
    long long encryption = 1;
    bool trusted = false;
    bool isHidden = false;
    bool shouldAutomaticallyConnect = false;
    bool shouldSecureConnection = false;

    std::string classNameForArchiver() const override { return "VLNetworkItem"; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    /// Fills the fields from an archive's coder; missing numbers read 0.
    void decodeFromCoder(const pf::Dictionary& coder);

protected:
    void readDictionary(const pf::Dictionary& dictionary);
};
