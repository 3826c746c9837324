#include "app/transfers/VLAssetItem.h"

#include "platform/store/ManagedObjectModel.h"

namespace {

std::optional<std::string> assetRecordString(const pf::Value& v) {
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}

pf::Value assetRecordValue(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

}  // namespace

std::optional<std::string> VLAssetItem::assetURL() const {
    return assetRecordString(valueForKey("assetURL"));
}
void VLAssetItem::setAssetURL(const std::optional<std::string>& url) {
    setValueForKey(assetRecordValue(url), "assetURL");
}
std::optional<std::string> VLAssetItem::url() const {
    return assetRecordString(valueForKey("url"));
}
void VLAssetItem::setUrl(const std::optional<std::string>& url) {
    setValueForKey(assetRecordValue(url), "url");
}
std::optional<std::string> VLAssetItem::containingFolderName() const {
    return assetRecordString(valueForKey("containingFolderName"));
}
void VLAssetItem::setContainingFolderName(const std::optional<std::string>& folder) {
    setValueForKey(assetRecordValue(folder), "containingFolderName");
}
bool VLAssetItem::isLibraryAsset() const {
    return valueForKey("isLibraryAsset").boolValue();
}
void VLAssetItem::setIsLibraryAsset(bool value) {
    setValueForKey(pf::Value(value), "isLibraryAsset");
}
bool VLAssetItem::isAutoUploaded() const {
    return valueForKey("isAutoUploaded").boolValue();
}
void VLAssetItem::setIsAutoUploaded(bool value) {
    setValueForKey(pf::Value(value), "isAutoUploaded");
}
std::optional<std::string> VLAssetItem::pelloranUID() const {
    return assetRecordString(valueForKey("pelloranUID"));
}
void VLAssetItem::setPelloranUID(const std::optional<std::string>& uid) {
    setValueForKey(assetRecordValue(uid), "pelloranUID");
}
bool VLAssetItem::sentToFreeName() const {
    return valueForKey("sentToFreeName").boolValue();
}
void VLAssetItem::setSentToFreeName(bool value) {
    setValueForKey(pf::Value(value), "sentToFreeName");
}

void VLAddAssetItemEntity(pf::ManagedObjectModel& model) {
    using pf::AttributeType;
    auto& entity = model.addEntity(kVLAssetItemEntity);
    entity.setManagedObjectClass<VLAssetItem>(kVLAssetItemEntity);
    // Every lookup names the key, and nearly every one the device.
    entity.addAttribute("assetURL", AttributeType::String).setIndexed(true);
    entity.addAttribute("url", AttributeType::String);
    entity.addAttribute("containingFolderName", AttributeType::String);
    entity.addAttribute("isLibraryAsset", AttributeType::Boolean).setDefaultValue(false);
    entity.addAttribute("isAutoUploaded", AttributeType::Boolean).setDefaultValue(false);
    entity.addAttribute("pelloranUID", AttributeType::String).setIndexed(true);
    entity.addAttribute("sentToFreeName", AttributeType::Boolean).setDefaultValue(false);
}
