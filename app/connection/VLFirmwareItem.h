#pragma once

// The newest firmware known for one kind of wireless drive: its version,
// product name, file URL and expected MD5 digest, and whether the file is to
// be fetched. One record per kind, kept as a keyed archive in the standard
// settings. The firmware update assistant owns the records and uses them
// from its own queues, one refresh at a time.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

// Archive keys (they share the device descriptor's prefix).
inline constexpr char kVLFirmwareItemHardcodedVersionKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.hardcodedVersionKey";
inline constexpr char kVLFirmwareItemLatestVersionKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.latestVersionKey";
inline constexpr char kVLFirmwareItemProductNameKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.productNameKey";
inline constexpr char kVLFirmwareItemDownloadURLKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.downloadURLKey";
inline constexpr char kVLFirmwareItemMD5StringKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.md5String";
inline constexpr char kVLFirmwareItemLocalURLKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.localURLKey";
inline constexpr char kVLFirmwareItemDeviceTypeKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.deviceTypeKey";
inline constexpr char kVLFirmwareItemShouldDownloadFirmwareKey[] =
    "com.halvorn.pelloran.vlpellorannetworkitem.shouldDownloadFirmwareKey";
/// + "-" + the kind.
inline constexpr char kVLStoredFirmwareItemKey[] = "com.halvorn.pelloran.vlpellorannetworkitem.storedFirmwareItemKey";

// Settings of the two kinds built into the app (their file digests are build settings).
inline constexpr char kVLFirmwarePelloranMD5Key[] = "com.halvorn.pelloran.kVLFirmwarePelloranMD5Key";
inline constexpr char kVLFirmwareQuillonMD5Key[] = "com.halvorn.pelloran.kVLFirmwareQuillonMD5Key";

class VLFirmwareItem : public pf::Object, public pf::Coding {
public:
    static std::shared_ptr<VLFirmwareItem> create() { return std::make_shared<VLFirmwareItem>(); }

    std::optional<std::string> hardcodedVersion;
    std::optional<std::string> latestVersion;
    std::optional<std::string> productName;
    std::optional<std::string> downloadURL;
    std::optional<std::string> md5String;
    std::optional<std::string> localURL;
    long deviceType = 0;
    bool shouldDownloadFirmware = false;

    /// The built-in version of kinds 1, 2, 4, 5 and 6 (and the digest of 1 and 2); others unchanged.
    void updateHardcodedVersion();

    void storeValuesToUserDefaultsWithType(long type) const;
    static std::shared_ptr<VLFirmwareItem> loadValuesFromUserDefaultsWithType(long type);
    static std::string userDefaultsKey(long type);

    /// The file name the download is kept under: the URL's last path component,
    /// percent-decoded, only when it is a plain name (no "/", NUL, ".", ".." or empty).
    std::optional<std::string> localFileName() const;
    /// The file in the local content folder for other files; none without a plain name.
    std::optional<std::string> localFilePath() const;
    void deleteFirmwareItemFromLocalContent() const;

    std::string classNameForArchiver() const override { return "VLFirmwareItem"; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    std::optional<pf::Data> archive() const;
    /// None for anything but an archive of this class.
    static std::shared_ptr<VLFirmwareItem> unarchive(const pf::Data& data);
};
