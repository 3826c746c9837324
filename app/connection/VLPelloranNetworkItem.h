#pragma once

// The descriptor of one storage device (a wireless drive or a NAS found on
// the local network, or a remote device turned into one), and the remembered
// devices: five slots per Wi-Fi network, written to the standard and the
// app-group settings alike, read back through the keyed-archive allow-list.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLNetworkItem.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Value.h"

class VLBaseItem;
class VLBrisolaIFTTBackupStatus;
namespace pf {
class Notification;
class URLSession;
}  // namespace pf

/// Posted by the automatic upload when it has finished, with a VLBrisolaIFTTBackupStatus as object.
inline constexpr char kVLFinishedUploadingNotification[] = "VLFinishedUploading";
/// The setting naming the PEM file of the key that signs backup-status reports
/// (else the bundle resource "private.key").
inline constexpr char kVLBackupStatusSigningKeyPathKey[] = "com.halvorn.pelloran.kVLBackupStatusSigningKeyPathKey";

/// A flag written on a session's queue and read anywhere; copies take its value.
class VLSharedFlag {
public:
    VLSharedFlag(bool value = false) : value_(value) {}
    VLSharedFlag(const VLSharedFlag& other) : value_(other.value_.load()) {}
    VLSharedFlag& operator=(const VLSharedFlag& other) {
        value_.store(other.value_.load());
        return *this;
    }
    VLSharedFlag& operator=(bool value) {
        value_.store(value);
        return *this;
    }
    operator bool() const { return value_.load(); }

private:
    std::atomic<bool> value_;
};

// Archive keys of the descriptor's own fields.
inline constexpr char kVLPelloranNetworkItemIPAddressKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.ipAddressKey";
inline constexpr char kVLPelloranNetworkItemNameKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.nameKey";
inline constexpr char kVLPelloranNetworkItemSerialKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.serialKey";
inline constexpr char kVLPelloranNetworkItemVersionKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.versionKey";
inline constexpr char kVLPelloranNetworkItemModelKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.modelKey";
inline constexpr char kVLPelloranNetworkItemIsHardwiredKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.isHardwiredKey";
inline constexpr char kVLPelloranNetworkItemNetInterfacesKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.netInterfacesKey";
inline constexpr char kVLPelloranNetworkItemDataRateKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.dataRateKey";
inline constexpr char kVLPelloranNetworkItemReachabilityStatusKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.reachabilityStatusKey";
inline constexpr char kVLPelloranNetworkItemLastAccessedMainScreenTypeKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.lastAccessedMainScreenTypeKey";
inline constexpr char kVLPelloranNetworkItemNavigationItemsStackKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.navigationItemsStackKey";
/// The slot key's stem: + "-" + slot (1 to 5) + the phone's SSID.
inline constexpr char kVLPelloranNetworkItemUserDefaultsKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.UserDefaultsKey";

/// What a remote device (hosted agent or relay device) gives a descriptor.
struct VLRemoteDeviceSummary {
    std::string ID;
    std::string name;
    std::string deviceName;
    std::string serialNumber;
};

/// The observable key of `reachabilityStatus`.
inline constexpr char kVLPelloranNetworkItemReachabilityStatusProperty[] = "reachabilityStatus";

class VLPelloranNetworkItem : public VLNetworkItem,
                              public VLEZRVAccessProtocol,
                              public std::enable_shared_from_this<VLPelloranNetworkItem> {
public:
    static constexpr unsigned long kNumberOfSlots = 5;
    /// An archive above this size is not read (the app-group store is written by other processes).
    static constexpr std::size_t kMaximumArchiveBytes = 1 << 20;

    VLPelloranNetworkItem();
    static std::shared_ptr<VLPelloranNetworkItem> create() { return std::make_shared<VLPelloranNetworkItem>(); }
    /// None for none; else ssid = the device name, name, serial, wired.
    static std::shared_ptr<VLPelloranNetworkItem> networkItemFromRemoteAccesDevice(
        const std::optional<VLRemoteDeviceSummary>& device);

    /// 2 for a wired device (a NAS), 1 otherwise.
    long deviceNetworkType() const { return isHardwired ? 2 : 1; }
    std::string description() const override;

    std::optional<std::string> ipAddress;
    std::optional<std::string> name;
    std::optional<std::string> serial;
    std::optional<std::string> version;
    std::optional<std::string> model;
    bool isHardwired = false;
    long long netInterfaces = 0;
    std::optional<std::string> dataRate;
    VLSharedFlag isSupportedAPIVersion = false;
    VLSharedFlag isPingAutoUploadFinishedSupported = false;
    /// 1 reachable, 0 not (the service-status probe's answer). Written
    /// through `setReachabilityStatus`, which tells its observers.
    long long reachabilityStatus = 0;
    void setReachabilityStatus(long long status);
    long long lastAccessedMainScreenType = 0;
    long long navigationStackIndex = 0;
    long long renameInProgressScreen = -1;
    std::optional<pf::Dictionary> renameInProgressItem;
    /// Oldest first; none in a decoded descriptor whose archive holds none.
    std::optional<pf::Array> navigationItemsStack = pf::Array{};
    std::optional<std::string> deviceAddress;

    // The stored list.
    /// Archives into both stores under the slot key + the phone's SSID.
    void saveToUserDefaultsForKey(const std::string& slotKey);
    static std::shared_ptr<VLPelloranNetworkItem> loadFromUserDefaultsForKey(const std::string& slotKey,
                                                                             bool isSharedContainer,
                                                                             bool checkIfReachable);
    static std::shared_ptr<VLPelloranNetworkItem> loadFromUserDefaultsForKey(const std::string& slotKey,
                                                                             bool checkIfReachable) {
        return loadFromUserDefaultsForKey(slotKey, false, checkIfReachable);
    }
    /// Into the slot holding the same serial, else the first free one, else shifts.
    void storeNetworkItemToPersistentStack();
    static void shiftNetworkItemsPersistentStack();
    /// The stored descriptors in slot order; none when there are none.
    static std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
    fetchItemsSavedToPersistentStackFromSharedContainer(bool sharedContainer, bool checkForReachability);
    static std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
    fetchItemsSavedToPersistentStackAndCheckForReachability(bool check) {
        return fetchItemsSavedToPersistentStackFromSharedContainer(false, check);
    }
    static std::optional<std::vector<std::shared_ptr<VLPelloranNetworkItem>>>
    fetchSharedItemsSavedToPersistentStackAndCheckForReachability(bool check) {
        return fetchItemsSavedToPersistentStackFromSharedContainer(true, check);
    }
    /// "<stem>-<slot>" (without the SSID).
    static std::string slotKey(unsigned long slot);

    // The last main screen and the navigation stack.
    long long retreiveLastAccsessedMainScreenType();
    /// A base item goes in as its dictionary with its class name; a dictionary as it is.
    void addNavigationItemToTheStack(const std::shared_ptr<VLBaseItem>& item);
    void addNavigationItemToTheStack(const pf::Dictionary& item);
    void removeLastNavigationItemFromTheStack();
    void removeFirstNavigationItemFromTheStack();
    void removeAllNavigationItemsFromTheStack();
    pf::Array retrieveAllNavigationItemsFromTheStack() const;
    std::optional<pf::Dictionary> itemDictionaryAtIndex(long index) const;

    /// The phone's SSID (CaptiveNetwork's one rule); none without Wi-Fi.
    static std::optional<std::string> currentWifiSSID();

    /// Asks whether the device's service answers; the completion gets 1 or 0,
    /// on any thread. Tests and later parts replace it.
    using ReachabilityProbe =
        std::function<void(const std::shared_ptr<VLPelloranNetworkItem>& item, std::function<void(long)> completion)>;
    static void setReachabilityProbe(ReachabilityProbe probe);
    void checkIfConnectionIsAvailablewithCompletion(std::function<void(long)> completion);

    // Backup-status report to a NAS that supports it.
    /// The descriptor's own session (60 s), made on first need.
    std::shared_ptr<pf::URLSession> urlSession;
    /// Stores the relay address, then checks the support again.
    void setDeviceAddress(const std::optional<std::string>& address);
    /// Observes finished uploads (once) and asks the device for the version and the capability.
    void configureIFTTSupport();
    void stopIFTTSupport();
    void startURLSession();
    /// The completions run on the session's queue, only when a request was sent.
    void fetchRemoteDeviceForAPIVersionWithCompletion(std::function<void()> completion);
    void fetchRemoteDeviceForCapabilitiesWithCompletion(std::function<void()> completion);
    void sendIFTTPingStatus(const pf::Notification& notification);
    /// True when the report was sent; a report that cannot be signed is not.
    bool reportFinishedUploadForIFTTWithStatus(const std::shared_ptr<VLBrisolaIFTTBackupStatus>& status);
    /// Upper-case hexadecimal RSA (PKCS #1 v1.5, MD5) signature of the text's UTF-8 bytes; none on failure.
    static std::optional<std::string> MD5StringAndSign(const std::string& text, const std::string& keyPath);
    /// The signing key's file: the setting, else the bundle resource.
    static std::optional<std::string> signingKeyPath();
    /// Where the API requests go: the address when set, else the relay address.
    std::optional<std::string> requestAddress() const;

    // The device-access face of a descriptor found on the local network
    // (VLPelloranNetworkItem+ZRVAccessProtocol.cpp).
    /// The Bonjour service name.
    std::optional<std::string> zrvDeviceName() const override { return name; }
    /// `ipAddress` as it is when it starts with "http://" or "https://", else
    /// "http://" + `ipAddress`; none without an address.
    std::optional<std::string> zrvDeviceAddress() const override;
    std::optional<std::string> zrvDeviceSerial() const override { return serial; }
    /// The device's own Wi-Fi network name.
    std::optional<std::string> zrvDeviceSSID() const override { return ssid; }
    /// 3 for a wireless drive, 4 for a wired device.
    unsigned long zrvDeviceNetworkType() const override;
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override { return nullptr; }
    /// Stores the serial as the preferred device in the app-group settings,
    /// then the descriptor in the remembered-device slots.
    void saveItemToUserDefaults() override;
    /// Follows `reachabilityStatus`: 1 when it is 1, else 0.
    unsigned long zrvDeviceReachability() const override { return reachabilityStatus == 1 ? 1 : 0; }
    void setZrvDeviceReachability(unsigned long reachability) override;
    pf::Observable& zrvObservable() override { return *this; }
    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

    std::string classNameForArchiver() const override { return "VLPelloranNetworkItem"; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    /// Decodes an archive of this class; none for anything else (foreign, cut or oversized data).
    static std::shared_ptr<VLPelloranNetworkItem> unarchive(const pf::Data& data);
    std::optional<pf::Data> archive() const;

private:
    /// Shared by copies (the archive takes one): whether finished uploads are observed.
    std::shared_ptr<std::atomic<bool>> observingUploads_ = std::make_shared<std::atomic<bool>>(false);
    void saveUnderFullKey(const std::string& fullKey) const;
    static std::shared_ptr<VLPelloranNetworkItem> loadUnderFullKey(const std::string& fullKey, bool shared);
};
