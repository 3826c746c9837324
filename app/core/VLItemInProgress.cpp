#include "app/core/VLItemInProgress.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLOperationConstants.h"
#include "platform/foundation/Coding.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

pf::Value archivable(const pf::Value& value);

pf::Array archivableArray(const pf::Array& array) {
    pf::Array out;
    for (const auto& v : array) {
        pf::Value a = archivable(v);
        if (!a.isNone()) out.push_back(std::move(a));
    }
    return out;
}

// None for what the archive cannot carry.
pf::Value archivable(const pf::Value& value) {
    if (value.isArray()) return archivableArray(*value.array());
    if (value.isDictionary()) return archivableItemDictionary(*value.dictionary());
    if (!value.isObject()) return value;
    pf::ObjectPtr object = value.object();
    if (auto item = std::dynamic_pointer_cast<VLBaseItem>(object))
        return archivableItemDictionary(item->convertToDictionary());
    if (auto url = std::dynamic_pointer_cast<pf::URL>(object)) return url->absoluteString();
    if (dynamic_cast<const pf::Coding*>(object.get())) return value;
    return pf::Value();
}

}  // namespace

pf::Dictionary archivableItemDictionary(const pf::Dictionary& dictionary) {
    pf::Dictionary out;
    for (const auto& [key, value] : dictionary) {
        pf::Value a = archivable(value);
        if (!a.isNone()) out.set(key, std::move(a));
    }
    return out;
}

std::optional<std::string> VLItemInProgress::uniqueItemIdentifier() const {
    pf::Value v = valueForKey(kVLOperationUniqueItemIdentifier);
    if (const std::string* s = v.string()) return *s;
    return std::nullopt;
}
void VLItemInProgress::setUniqueItemIdentifier(const std::optional<std::string>& v) {
    setValueForKey(v ? pf::Value(*v) : pf::Value(), kVLOperationUniqueItemIdentifier);
}
pf::Value VLItemInProgress::representedItem() const {
    return valueForKey(kVLOperationRepresentedItem);
}
void VLItemInProgress::setRepresentedItem(const pf::Value& v) {
    setValueForKey(v, kVLOperationRepresentedItem);
}

std::shared_ptr<VLFileOperation> VLItemInProgress::fileOperation() const {
    return std::dynamic_pointer_cast<VLFileOperation>(relatedObject(kVLOperationItemFileOperation));
}
void VLItemInProgress::setFileOperation(const std::shared_ptr<VLFileOperation>& operation) {
    setRelatedObject(operation, kVLOperationItemFileOperation);
}

void VLItemInProgress::setItem(const pf::Value& entry) {
    std::optional<std::string> identifier = std::string();
    pf::Value root = pf::Value::null();
    if (auto item = entry.objectAs<VLBaseItem>()) {
        identifier = item->uniqueIdentifier();
        root = archivableItemDictionary(item->convertToDictionary());
    } else if (const pf::Dictionary* dictionary = entry.dictionary()) {
        const std::string* unique = (*dictionary)[kVLBaseItemUniqueIdentifier].string();
        identifier = unique ? std::optional<std::string>(*unique) : std::nullopt;
        root = archivableItemDictionary(*dictionary);
    }
    setUniqueItemIdentifier(identifier);
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(root);
    setRepresentedItem(data ? pf::Value(std::move(*data)) : pf::Value());
}

std::optional<pf::Dictionary> VLItemInProgress::itemDictionary() const {
    pf::Value stored = representedItem();
    if (auto item = stored.objectAs<VLBaseItem>()) return item->convertToDictionary();
    const pf::Data* data = stored.data();
    if (!data) return std::nullopt;
    pf::Value decoded = pf::KeyedUnarchiver::unarchivedValue(*data);
    if (const pf::Dictionary* dictionary = decoded.dictionary()) return *dictionary;
    return std::nullopt;
}

pf::Dictionary VLItemInProgress::toDictionary() const {
    pf::Dictionary d;
    pf::Value stored = representedItem();
    if (stored.hasValue()) {
        if (auto item = stored.objectAs<VLBaseItem>())
            d.set(kVLOperationRepresentedItem, item->convertToDictionary());
        else
            d.set(kVLOperationRepresentedItem, pf::format("%@", stored));
    }
    if (auto v = uniqueItemIdentifier()) d.set(kVLOperationUniqueItemIdentifier, *v);
    if (auto operation = fileOperation())
        d.set(kVLOperationItemFileOperation, pf::format("fileOperationObjectID=%@", operation->objectID()));
    return d;
}
