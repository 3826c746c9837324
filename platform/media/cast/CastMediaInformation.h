/*
 * Holds the description of one piece of media, filled at construction and afterwards only read.
 * The reader in CastMessages.cpp makes it from a receiver's message, and the writer there turns it
 * back into JSON; media status and queue items carry it by shared pointer. As it has no setters,
 * holders of the same pointer cannot change its own fields under each other, though the metadata
 * object it points to can still be changed.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaMetadata.h"

namespace pf {

/// What a receiver is to play: its address (the content id), stream type,
/// MIME type, metadata, duration (0: unknown) and the application's own data.
class CastMediaInformation : public Object {
public:
    CastMediaInformation(std::string contentID, long streamType, std::string contentType, CastMediaMetadataPtr metadata,
                         double streamDuration, Value customData);
    static std::shared_ptr<CastMediaInformation> create(std::string contentID, long streamType, std::string contentType,
                                                        CastMediaMetadataPtr metadata, double streamDuration,
                                                        Value customData = {}) {
        return std::make_shared<CastMediaInformation>(std::move(contentID), streamType, std::move(contentType),
                                                      std::move(metadata), streamDuration, std::move(customData));
    }

    const std::string& contentID() const { return contentID_; }
    long streamType() const { return streamType_; }
    const std::string& contentType() const { return contentType_; }
    /// May be null.
    const CastMediaMetadataPtr& metadata() const { return metadata_; }
    // Sent only when above 0; otherwise castMediaInformationJSON leaves the field out.
    double streamDuration() const { return streamDuration_; }
    /// None when the application gave none.
    const Value& customData() const { return customData_; }

    bool isEqual(const Object& other) const override;
    std::string description() const override;

private:
    std::string contentID_;
    long streamType_;
    std::string contentType_;
    CastMediaMetadataPtr metadata_;
    double streamDuration_;
    Value customData_;
};
using CastMediaInformationPtr = std::shared_ptr<CastMediaInformation>;

}  // namespace pf
