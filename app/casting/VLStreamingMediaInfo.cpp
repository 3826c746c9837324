#include "app/casting/VLStreamingMediaInfo.h"

#include "platform/foundation/URL.h"

namespace {

bool contentTypeBeginsWith(const std::optional<std::string>& type, std::string_view prefix) {
    return type && type->starts_with(prefix);
}

}  // namespace

VLStreamingMediaInfo::VLStreamingMediaInfo(std::optional<std::string> title, std::optional<std::string> subtitle,
                                           std::shared_ptr<pf::URL> thumbnail, std::vector<pf::ObjectPtr> images,
                                           std::optional<std::string> type)
    : mediaTitle(std::move(title)),
      mediaSubtitle(std::move(subtitle)),
      thumbnailUrl(std::move(thumbnail)),
      thumbnailImages(std::move(images)),
      contentType(std::move(type)) {}

bool VLStreamingMediaInfo::isStreamingMediaPhotoContent() const {
    return contentTypeBeginsWith(contentType, "image");
}

bool VLStreamingMediaInfo::isStreamingMediaMusicContent() const {
    return contentTypeBeginsWith(contentType, "audio");
}

bool VLStreamingMediaInfo::isStreamingMediaVideoContent() const {
    return contentTypeBeginsWith(contentType, "video");
}
