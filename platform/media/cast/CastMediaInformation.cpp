/*
 * Builds a media description from its parts, compares two descriptions by value and renders one as
 * short text.
 */
#include "platform/media/cast/CastMediaInformation.h"

#include "platform/foundation/Format.h"

namespace pf {

CastMediaInformation::CastMediaInformation(std::string contentID, long streamType, std::string contentType,
                                           CastMediaMetadataPtr metadata, double streamDuration, Value customData)
    : contentID_(std::move(contentID)),
      streamType_(streamType),
      contentType_(std::move(contentType)),
      metadata_(std::move(metadata)),
      streamDuration_(streamDuration),
      customData_(std::move(customData)) {}

bool CastMediaInformation::isEqual(const Object& other) const {
    // An object of another class gives null here and so compares unequal instead of failing.
    auto* o = dynamic_cast<const CastMediaInformation*>(&other);
    if (!o) return false;
    // Two absent metadata objects match, and one absent against one present does not; the contents
    // are compared only when both exist, so neither pointer is dereferenced while null.
    const bool sameMetadata =
        (!metadata_ && !o->metadata_) || (metadata_ && o->metadata_ && metadata_->isEqual(*o->metadata_));
    return o->contentID_ == contentID_ && o->streamType_ == streamType_ && o->contentType_ == contentType_ &&
           sameMetadata && o->streamDuration_ == streamDuration_ && o->customData_ == customData_;
}

std::string CastMediaInformation::description() const {
    return pf::format("<CastMediaInformation %@ (%@)>", contentID_, contentType_);
}

}  // namespace pf
