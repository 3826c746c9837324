#include "app/connection/VLFirmwareItem.h"

#include <mutex>

#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UserDefaults.h"

namespace {

/// A stored record is small; anything larger is not one.
constexpr std::size_t kMaximumArchiveBytes = 64 * 1024;

std::optional<std::string> firmwareTextOf(const pf::Dictionary& c, const char* key) {
    const pf::Value& v = c[key];
    return v.isString() ? std::optional<std::string>(v.stringValue()) : std::nullopt;
}

pf::ObjectPtr decodeFirmwareItem(const pf::Dictionary& c, pf::ErrorPtr*) {
    auto item = VLFirmwareItem::create();
    item->hardcodedVersion = firmwareTextOf(c, kVLFirmwareItemHardcodedVersionKey);
    item->latestVersion = firmwareTextOf(c, kVLFirmwareItemLatestVersionKey);
    item->productName = firmwareTextOf(c, kVLFirmwareItemProductNameKey);
    item->downloadURL = firmwareTextOf(c, kVLFirmwareItemDownloadURLKey);
    item->md5String = firmwareTextOf(c, kVLFirmwareItemMD5StringKey);
    item->localURL = firmwareTextOf(c, kVLFirmwareItemLocalURLKey);
    item->deviceType = static_cast<long>(c[kVLFirmwareItemDeviceTypeKey].integerValue());
    item->shouldDownloadFirmware = c[kVLFirmwareItemShouldDownloadFirmwareKey].integerValue() != 0;
    return item;
}

void registerArchiveClass() {
    static std::once_flag once;
    std::call_once(once, [] { pf::KeyedUnarchiver::registerClass("VLFirmwareItem", &decodeFirmwareItem); });
}

std::optional<std::string> digestSetting(const char* key) {
    return pf::UserDefaults::standardUserDefaults()->stringForKey(key);
}

}  // namespace

void VLFirmwareItem::updateHardcodedVersion() {
    switch (deviceType) {
        case 1:
            hardcodedVersion = "1.3.7";
            md5String = digestSetting(kVLFirmwarePelloranMD5Key);
            break;
        case 2:
            hardcodedVersion = "2.3.0";
            md5String = digestSetting(kVLFirmwareQuillonMD5Key);
            break;
        case 4:
            hardcodedVersion = "3.4.4";
            break;
        case 5:
            hardcodedVersion = "5.4.4";
            break;
        case 6:
            hardcodedVersion = "4.4.4";
            break;
        default:
            break;
    }
}

std::string VLFirmwareItem::userDefaultsKey(long type) {
    return pf::format("%@-%ld", std::string(kVLStoredFirmwareItemKey), type);
}

void VLFirmwareItem::encodeWithCoder(pf::Dictionary& c) const {
    if (hardcodedVersion) c.set(kVLFirmwareItemHardcodedVersionKey, *hardcodedVersion);
    if (latestVersion) c.set(kVLFirmwareItemLatestVersionKey, *latestVersion);
    if (productName) c.set(kVLFirmwareItemProductNameKey, *productName);
    if (downloadURL) c.set(kVLFirmwareItemDownloadURLKey, *downloadURL);
    if (md5String) c.set(kVLFirmwareItemMD5StringKey, *md5String);
    if (localURL) c.set(kVLFirmwareItemLocalURLKey, *localURL);
    c.set(kVLFirmwareItemDeviceTypeKey, static_cast<long long>(deviceType));
    c.set(kVLFirmwareItemShouldDownloadFirmwareKey, static_cast<long long>(shouldDownloadFirmware ? 1 : 0));
}

std::optional<pf::Data> VLFirmwareItem::archive() const {
    auto copy = std::make_shared<VLFirmwareItem>(*this);
    return pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(pf::ObjectPtr(copy)));
}

std::shared_ptr<VLFirmwareItem> VLFirmwareItem::unarchive(const pf::Data& data) {
    if (data.empty() || data.size() > kMaximumArchiveBytes) return nullptr;
    registerArchiveClass();
    return pf::KeyedUnarchiver::unarchivedObjectOfClasses({"VLFirmwareItem"}, data).objectAs<VLFirmwareItem>();
}

void VLFirmwareItem::storeValuesToUserDefaultsWithType(long type) const {
    const std::optional<pf::Data> data = archive();
    if (!data) return;
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setObject(pf::Value(*data), userDefaultsKey(type));
    defaults->synchronize();
}

std::shared_ptr<VLFirmwareItem> VLFirmwareItem::loadValuesFromUserDefaultsWithType(long type) {
    const std::optional<pf::Data> data = pf::UserDefaults::standardUserDefaults()->dataForKey(userDefaultsKey(type));
    return data ? unarchive(*data) : nullptr;
}

std::optional<std::string> VLFirmwareItem::localFileName() const {
    if (!downloadURL) return std::nullopt;
    std::string_view path = *downloadURL;
    // The path's last segment as written, before the query and the fragment.
    path = path.substr(0, path.find_first_of("?#"));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::optional<std::string> name = pf::stringByRemovingPercentEncoding(path.substr(slash + 1));
    // The name is joined to the local folder: only a plain file name may go there.
    if (!name || name->empty() || *name == "." || *name == ".." ||
        name->find_first_of(std::string("/\0", 2)) != std::string::npos)
        return std::nullopt;
    return name;
}

std::optional<std::string> VLFirmwareItem::localFilePath() const {
    const std::optional<std::string> name = localFileName();
    if (!name) return std::nullopt;
    return VLLocalContentManager::otherPath() + "/" + *name;
}

void VLFirmwareItem::deleteFirmwareItemFromLocalContent() const {
    const std::optional<std::string> path = localFilePath();
    if (!path) return;
    auto files = pf::FileManager::defaultManager();
    bool isDirectory = false;
    if (!files->fileExistsAtPath(*path, &isDirectory) || isDirectory) return;
    if (!files->removeItemAtPath(*path))
        VLFileLog(VLLogLevelError, VLLogContextSys, "Error removing file at path: %@", *path);
}
