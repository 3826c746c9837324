/*
 * Reads and writes text fields in the metadata's dictionary and compares two metadata objects by
 * type, fields and images.
 */
#include "platform/media/cast/CastMediaMetadata.h"

namespace pf {

std::optional<std::string> CastMediaMetadata::stringForKey(const std::string& key) const {
    const Value* value = fields_.find(key);
    // setValue can store a value that is not text under the key; that counts as no text here.
    if (!value || !value->isString()) return std::nullopt;
    return *value->string();
}

void CastMediaMetadata::setString(const std::string& value, const std::string& key) {
    fields_.set(key, value);
}

bool CastMediaMetadata::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const CastMediaMetadata*>(&other);
    return o && o->metadataType_ == metadataType_ && o->fields_ == fields_ && o->images_ == images_;
}

}  // namespace pf
