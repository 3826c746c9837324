#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastImage.h"

namespace pf {

// Keys of the metadata fields, as the media protocol names them.
inline constexpr char kCastMetadataKeyTitle[] = "title";
inline constexpr char kCastMetadataKeySubtitle[] = "subtitle";
inline constexpr char kCastMetadataKeyArtist[] = "artist";
inline constexpr char kCastMetadataKeyAlbumTitle[] = "albumName";

/// Media metadata: a metadata type, text fields by key and images.
class CastMediaMetadata : public Object {
public:
    explicit CastMediaMetadata(long metadataType = kCastMediaMetadataTypeGeneric) : metadataType_(metadataType) {}
    static std::shared_ptr<CastMediaMetadata> create(long metadataType = kCastMediaMetadataTypeGeneric) {
        return std::make_shared<CastMediaMetadata>(metadataType);
    }

    long metadataType() const { return metadataType_; }
    /// The text under the key; none when it was never set.
    std::optional<std::string> stringForKey(const std::string& key) const;
    void setString(const std::string& value, const std::string& key);
    bool containsKey(const std::string& key) const { return fields_.contains(key); }
    /// Every field, in the order set.
    const Dictionary& fields() const { return fields_; }
    /// Any JSON value under the key (the reader keeps fields it does not know).
    void setValue(const Value& value, const std::string& key) { fields_.set(key, value); }

    const std::vector<CastImage>& images() const { return images_; }
    void addImage(CastImage image) { images_.push_back(std::move(image)); }
    void removeAllImages() { images_.clear(); }

    bool isEqual(const Object& other) const override;

private:
    long metadataType_;
    Dictionary fields_;
    std::vector<CastImage> images_;
};
using CastMediaMetadataPtr = std::shared_ptr<CastMediaMetadata>;

}  // namespace pf
