/*
 * Gives typed access to the attributes of a stored file-operation record, which live in the
 * managed object under string keys and not in C++ members. Text attributes pass through two small
 * converters between pf::Value and optional strings, while the operation code and progress
 * identifier stay raw values. Item records hang off a relationship, and toDictionary gathers
 * everything into one dictionary.
 */
#include "app/core/VLFileOperation.h"

#include "app/core/VLItemInProgress.h"
#include "app/core/VLOperationConstants.h"

namespace {

// A value that holds something other than text reads as none, the same as a missing one.
std::optional<std::string> stringOf(const pf::Value& v) {
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}
// None becomes a pf::Value without content, so clearing an attribute takes the same path as
// setting it.
pf::Value valueOf(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

}  // namespace

std::optional<std::string> VLFileOperation::deviceUID() const {
    return stringOf(valueForKey(kVLOperationDeviceUID));
}
void VLFileOperation::setDeviceUID(const std::optional<std::string>& v) {
    setValueForKey(valueOf(v), kVLOperationDeviceUID);
}
pf::Value VLFileOperation::operationType() const {
    return valueForKey(kVLOperationType);
}
void VLFileOperation::setOperationType(const pf::Value& v) {
    setValueForKey(v, kVLOperationType);
}
// Returned as a raw value so that callers can tell a missing identifier from a zero with hasValue.
pf::Value VLFileOperation::progressID() const {
    return valueForKey(kVLOperationProgressID);
}
void VLFileOperation::setProgressID(const pf::Value& v) {
    setValueForKey(v, kVLOperationProgressID);
}
std::optional<std::string> VLFileOperation::sourceFolderURL() const {
    return stringOf(valueForKey(kVLOperationSourceFolderURL));
}
void VLFileOperation::setSourceFolderURL(const std::optional<std::string>& v) {
    setValueForKey(valueOf(v), kVLOperationSourceFolderURL);
}
std::optional<std::string> VLFileOperation::destinationFolderURL() const {
    return stringOf(valueForKey(kVLOperationDestinationFolderURL));
}
void VLFileOperation::setDestinationFolderURL(const std::optional<std::string>& v) {
    setValueForKey(valueOf(v), kVLOperationDestinationFolderURL);
}

// Builds a new vector on each call, so changing the result does not change the relationship; use
// the add and remove methods for that. Related objects of another class are skipped.
std::vector<std::shared_ptr<VLItemInProgress>> VLFileOperation::itemsInProgress() const {
    std::vector<std::shared_ptr<VLItemInProgress>> items;
    for (const auto& object : relatedObjects(kVLOperationItemsInProgress))
        if (auto item = std::dynamic_pointer_cast<VLItemInProgress>(object)) items.push_back(item);
    return items;
}

void VLFileOperation::addItemsInProgressObject(const std::shared_ptr<VLItemInProgress>& item) {
    addRelatedObject(item, kVLOperationItemsInProgress);
}

void VLFileOperation::removeItemsInProgressObject(const std::shared_ptr<VLItemInProgress>& item) {
    removeRelatedObject(item, kVLOperationItemsInProgress);
}

// Fields without a value are left out, but the item list and its count are written even when there
// are no items, as an empty array and 0.
pf::Dictionary VLFileOperation::toDictionary() const {
    pf::Dictionary d;
    if (pf::Value v = progressID(); v.hasValue()) d.set(kVLOperationProgressID, v);
    if (pf::Value v = operationType(); v.hasValue()) d.set(kVLOperationType, v);
    if (auto v = deviceUID()) d.set(kVLOperationDeviceUID, *v);
    if (auto v = destinationFolderURL()) d.set(kVLOperationDestinationFolderURL, *v);
    if (auto v = sourceFolderURL()) d.set(kVLOperationSourceFolderURL, *v);
    pf::Array items;
    for (const auto& item : itemsInProgress()) items.emplace_back(item);
    // Taken before the array is moved into the dictionary, because a moved-from array no longer
    // has a dependable size.
    const auto count = static_cast<unsigned long>(items.size());
    d.set(kVLOperationItemsInProgress, std::move(items));
    d.set(kVLOperationNumberOfItemsInProgress, count);
    return d;
}
