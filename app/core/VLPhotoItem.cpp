/*
 * Stores a photo's own fields as text attributes on top of what VLBaseItem keeps. Items start in
 * the static factories, which pass a setup step to insertItem; that step fills the new item either
 * from a dictionary or from separate values. The same attribute keys serve the accessors and
 * convertToDictionary, so a field set through a setter appears in the next dictionary made from
 * the item. Both dictionary methods let the base class go first and then handle the photo's eight
 * fields, so a field added to one belongs in the other too.
 */
#include "app/core/VLPhotoItem.h"

#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLItemFieldReaders.h"
#include "app/core/internal/VLItemSupport.h"

// No setup step is passed, so the caller fills in the fields afterwards.
std::shared_ptr<VLPhotoItem> VLPhotoItem::photoItem(const Context& context) {
    return insertItem<VLPhotoItem>(kVLPhotoItemEntity, context);
}
// The overloads without a context ask vlitem::mainContext() on each call and keep no context of
// their own.
std::shared_ptr<VLPhotoItem> VLPhotoItem::photoItem() {
    return photoItem(vlitem::mainContext());
}

std::shared_ptr<VLPhotoItem> VLPhotoItem::itemWithDictionary(const pf::Dictionary& dictionary, const Context& context) {
    // The lambda captures the dictionary by reference, so it may only run while this call lasts
    // and must not be kept.
    return insertItem<VLPhotoItem>(kVLPhotoItemEntity, context,
                                   [&](VLPhotoItem& item) { item.setupWithDictionary(dictionary); });
}
std::shared_ptr<VLPhotoItem> VLPhotoItem::itemWithDictionary(const pf::Dictionary& dictionary) {
    return itemWithDictionary(dictionary, vlitem::mainContext());
}

std::shared_ptr<VLPhotoItem> VLPhotoItem::photoItemWithId(const std::optional<std::string>& id,
                                                          const std::optional<std::string>& title,
                                                          const std::optional<std::string>& url,
                                                          const std::optional<std::string>& thumbUrl,
                                                          const std::optional<pf::Date>& date, long viewCount,
                                                          unsigned long long size, const Context& context) {
    // Captures the arguments by reference as well; they have to outlive the setup step, which
    // holds as long as it runs within this call.
    return insertItem<VLPhotoItem>(kVLPhotoItemEntity, context, [&](VLPhotoItem& item) {
        item.setupWithId(id, title, url, thumbUrl, date, viewCount, size);
    });
}
std::shared_ptr<VLPhotoItem> VLPhotoItem::photoItemWithId(const std::optional<std::string>& id,
                                                          const std::optional<std::string>& title,
                                                          const std::optional<std::string>& url,
                                                          const std::optional<std::string>& thumbUrl,
                                                          const std::optional<pf::Date>& date, long viewCount,
                                                          unsigned long long size) {
    return photoItemWithId(id, title, url, thumbUrl, date, viewCount, size, vlitem::mainContext());
}

// Writes only the values it is given. Equipment, orientation, dirId and the other device texts
// keep what they had, and the date goes to the numeric file creation date, not to the dateTaken
// text.
void VLPhotoItem::setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                              const std::optional<std::string>& url, const std::optional<std::string>& thumbUrl,
                              const std::optional<pf::Date>& date, long viewCount, unsigned long long size) {
    setEntityID(id);
    // The one title fills both name and title, because name is an attribute of its own here and
    // would otherwise stay unset.
    setName(title);
    setTitle(title);
    setUrl(url);
    setThumbUrl(thumbUrl);
    setFileCreationDate(date);
    setItemViewCount(viewCount);
    setSize(size);
}

// Setters run whether or not the dictionary has a matching entry, so a second setup replaces all
// eight photo fields instead of merging with the earlier ones.
void VLPhotoItem::setupWithDictionary(const pf::Dictionary& d) {
    // The base goes first, so the photo's own values are written last and stand where both touch
    // the same attribute.
    VLBaseItem::setupWithDictionary(d);
    setName(nameFromDictionary(d));
    setEquipment(equipmentFromDictionary(d));
    setApproxCreationTime(approxCreationTimeFromDictionary(d));
    setApproxFileSize(approxFileSizeFromDictionary(d));
    setDateTaken(dateTakenFromDictionary(d));
    setOrientation(orientationFromDictionary(d));
    setDirId(dirIDFromDictionary(d));
    setType(typeFromDictionary(d));
}

// An absent field adds no key, while a present but empty text is still written. A photo with
// orientation "1" and no equipment gains the orientation key and no equipment key.
pf::Dictionary VLPhotoItem::convertToDictionary() {
    pf::Dictionary d = VLBaseItem::convertToDictionary();
    // Name is stored under the subclass name key, separate from the title that the base class
    // handles.
    if (auto v = name()) d.set(kVLBaseItemSubclassName, *v);
    if (auto v = equipment()) d.set(kVLPhotoItemEquipment, *v);
    if (auto v = approxCreationTime()) d.set(kVLPhotoItemApproxCreationTime, *v);
    if (auto v = approxFileSize()) d.set(kVLPhotoItemApproxFileSize, *v);
    if (auto v = dateTaken()) d.set(kVLPhotoItemDateTaken, *v);
    if (auto v = orientation()) d.set(kVLPhotoItemOrientation, *v);
    if (auto v = dirId()) d.set(kVLPhotoItemDirId, *v);
    if (auto v = type()) d.set(kVLPhotoItemType, *v);
    return d;
}

// Fixed for the class: it reads neither the stored type text nor anything from the dictionary.
unsigned long VLPhotoItem::contentType() const {
    return VLContentPicture;
}

std::optional<std::string> VLPhotoItem::name() const {
    return stringAttribute(kVLBaseItemSubclassName);
}
// The setters take their optional by value and move it on, so a temporary text is not copied
// again. Passing nullopt hands the absence itself to the attribute store.
void VLPhotoItem::setName(std::optional<std::string> v) {
    setStringAttribute(kVLBaseItemSubclassName, std::move(v));
}
std::optional<std::string> VLPhotoItem::equipment() const {
    return stringAttribute(kVLPhotoItemEquipment);
}
void VLPhotoItem::setEquipment(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemEquipment, std::move(v));
}
std::optional<std::string> VLPhotoItem::approxCreationTime() const {
    return stringAttribute(kVLPhotoItemApproxCreationTime);
}
void VLPhotoItem::setApproxCreationTime(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemApproxCreationTime, std::move(v));
}
std::optional<std::string> VLPhotoItem::approxFileSize() const {
    return stringAttribute(kVLPhotoItemApproxFileSize);
}
void VLPhotoItem::setApproxFileSize(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemApproxFileSize, std::move(v));
}
std::optional<std::string> VLPhotoItem::dateTaken() const {
    return stringAttribute(kVLPhotoItemDateTaken);
}
void VLPhotoItem::setDateTaken(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemDateTaken, std::move(v));
}
std::optional<std::string> VLPhotoItem::orientation() const {
    return stringAttribute(kVLPhotoItemOrientation);
}
void VLPhotoItem::setOrientation(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemOrientation, std::move(v));
}
std::optional<std::string> VLPhotoItem::dirId() const {
    return stringAttribute(kVLPhotoItemDirId);
}
void VLPhotoItem::setDirId(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemDirId, std::move(v));
}
std::optional<std::string> VLPhotoItem::type() const {
    return stringAttribute(kVLPhotoItemType);
}
void VLPhotoItem::setType(std::optional<std::string> v) {
    setStringAttribute(kVLPhotoItemType, std::move(v));
}
