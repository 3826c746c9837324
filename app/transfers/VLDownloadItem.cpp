#include "app/transfers/VLDownloadItem.h"

#include "app/transfers/VLAssetItem.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/store/ManagedObjectModel.h"

namespace {

std::optional<std::string> recordString(const pf::Value& v) {
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

pf::Value recordValue(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

constexpr int kMaxItemDepth = 16;
constexpr std::size_t kMaxItemNodes = 4096;

/// Only plain values, not too deep and not too many of them.
bool plainItemTree(const pf::Value& v, int depth, std::size_t& nodes) {
    if (++nodes > kMaxItemNodes || depth > kMaxItemDepth) return false;
    switch (v.type()) {
        case pf::Value::Type::Object:
            return false;
        case pf::Value::Type::Array:
            for (const pf::Value& e : *v.array())
                if (!plainItemTree(e, depth + 1, nodes)) return false;
            return true;
        case pf::Value::Type::Dictionary:
            for (const auto& entry : *v.dictionary())
                if (!plainItemTree(entry.second, depth + 1, nodes)) return false;
            return true;
        default:
            return true;
    }
}

}  // namespace

std::optional<pf::Dictionary> VLDecodeDownloadingItem(const pf::Data& archive) {
    if (archive.empty() || archive.size() > kVLDownloadRecordArchiveLimit) return std::nullopt;
    const pf::Value decoded = pf::KeyedUnarchiver::unarchivedValue(archive);
    const pf::Dictionary* dictionary = decoded.dictionary();
    if (!dictionary) return std::nullopt;
    std::size_t nodes = 0;
    if (!plainItemTree(decoded, 0, nodes)) return std::nullopt;
    return *dictionary;
}

long VLDownloadRecord::downloadStatus() const {
    return static_cast<long>(valueForKey("downloadStatus").integerValue());
}
void VLDownloadRecord::setDownloadStatus(long status) {
    setValueForKey(static_cast<long long>(status), "downloadStatus");
}
std::optional<pf::Data> VLDownloadRecord::downloadingItem() const {
    const pf::Value v = valueForKey("downloadingItem");
    if (const pf::Data* d = v.data()) return *d;
    return std::nullopt;
}
bool VLDownloadRecord::setDownloadingItemDictionary(const pf::Dictionary& item) {
    std::optional<pf::Data> archive = pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(item));
    if (!archive) return false;
    setValueForKey(pf::Value(std::move(*archive)), "downloadingItem");
    return true;
}
std::optional<pf::Dictionary> VLDownloadRecord::downloadingItemDictionary() const {
    const std::optional<pf::Data> archive = downloadingItem();
    return archive ? VLDecodeDownloadingItem(*archive) : std::nullopt;
}
std::optional<std::string> VLDownloadRecord::tempItemURL() const {
    return recordString(valueForKey("tempItemURL"));
}
void VLDownloadRecord::setTempItemURL(const std::optional<std::string>& url) {
    setValueForKey(recordValue(url), "tempItemURL");
}
std::optional<pf::Date> VLDownloadRecord::creationDate() const {
    const pf::Value v = valueForKey("creationDate");
    if (const pf::Date* d = v.date()) return *d;
    return std::nullopt;
}
void VLDownloadRecord::setCreationDate(const pf::Date& date) {
    setValueForKey(pf::Value(date), "creationDate");
}

std::optional<std::string> VLDownloadItem::deviceUID() const {
    return recordString(valueForKey("deviceUID"));
}
void VLDownloadItem::setDeviceUID(const std::optional<std::string>& uid) {
    setValueForKey(recordValue(uid), "deviceUID");
}
std::optional<std::string> VLDownloadItem::itemURL() const {
    return recordString(valueForKey("itemURL"));
}
void VLDownloadItem::setItemURL(const std::optional<std::string>& url) {
    setValueForKey(recordValue(url), "itemURL");
}

std::optional<std::string> VLVorrelVideoDownloadItem::talmetUID() const {
    return recordString(valueForKey("talmetUID"));
}
void VLVorrelVideoDownloadItem::setTalmetUID(const std::optional<std::string>& uid) {
    setValueForKey(recordValue(uid), "talmetUID");
}
std::optional<std::string> VLVorrelVideoDownloadItem::videoItemURL() const {
    return recordString(valueForKey("videoItemURL"));
}
void VLVorrelVideoDownloadItem::setVideoItemURL(const std::optional<std::string>& url) {
    setValueForKey(recordValue(url), "videoItemURL");
}

void VLAddTransferModelEntities(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    auto& device = model.addEntity(kVLDownloadItemEntity);
    device.setManagedObjectClass<VLDownloadItem>(kVLDownloadItemEntity);
    // Every lookup names the device and the item's URL or its temporary path.
    device.addAttribute("deviceUID", AttributeType::String).setIndexed(true);
    device.addAttribute("downloadStatus", AttributeType::Integer16).setDefaultValue(0);
    device.addAttribute("downloadingItem", AttributeType::Binary);
    device.addAttribute("itemURL", AttributeType::String).setIndexed(true);
    device.addAttribute("tempItemURL", AttributeType::String).setIndexed(true);
    device.addAttribute("creationDate", AttributeType::Date).setIndexed(true);

    auto& hosted = model.addEntity(kVLVorrelVideoDownloadItemEntity);
    hosted.setManagedObjectClass<VLVorrelVideoDownloadItem>(kVLVorrelVideoDownloadItemEntity);
    hosted.addAttribute("talmetUID", AttributeType::String).setIndexed(true);
    hosted.addAttribute("downloadStatus", AttributeType::Integer16).setDefaultValue(0);
    hosted.addAttribute("downloadingItem", AttributeType::Binary);
    hosted.addAttribute("videoItemURL", AttributeType::String).setIndexed(true);
    hosted.addAttribute("tempItemURL", AttributeType::String).setIndexed(true);
    hosted.addAttribute("creationDate", AttributeType::Date).setIndexed(true);

    VLAddAssetItemEntity(model);
}
