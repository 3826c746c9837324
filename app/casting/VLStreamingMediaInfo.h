#pragma once

// What is being cast: title, subtitle, thumbnail address, the receiver's
// image descriptions (a Google Cast receiver's only) and the MIME type.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace pf {
class URL;
}

class VLStreamingMediaInfo : public pf::Object {
public:
    VLStreamingMediaInfo() = default;
    VLStreamingMediaInfo(std::optional<std::string> title, std::optional<std::string> subtitle,
                         std::shared_ptr<pf::URL> thumbnailUrl, std::vector<pf::ObjectPtr> thumbnailImages,
                         std::optional<std::string> contentType);

    std::optional<std::string> mediaTitle;
    std::optional<std::string> mediaSubtitle;
    std::shared_ptr<pf::URL> thumbnailUrl;
    std::vector<pf::ObjectPtr> thumbnailImages;
    std::optional<std::string> contentType;

    bool isStreamingMediaPhotoContent() const;
    bool isStreamingMediaMusicContent() const;
    bool isStreamingMediaVideoContent() const;
};

using VLStreamingMediaInfoPtr = std::shared_ptr<VLStreamingMediaInfo>;
