/*
 * Describes one media item for a Cast receiver. The song and video functions only pick the
 * metadata type and hand the rest to mediaInfoWithURL, so a change to the title, subtitle or image
 * handling there reaches both.
 */
#include "app/casting/CastMediaInformation+VLAdditions.h"

#include "app/casting/ChromecastDeviceController.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaMetadata.h"

pf::CastMediaInformationPtr mediaInfoWithURL(const std::shared_ptr<pf::URL>& url,
                                             const std::shared_ptr<pf::URL>& thumbnailURL, const std::string& title,
                                             const std::string& subtitle, const std::string& mimeType,
                                             long metadataType) {
    // The address is the content id, so there is nothing to describe without it, and callers have
    // to expect null. A missing thumbnail, by contrast, only leaves out the image.
    if (!url) return nullptr;
    auto metadata = pf::CastMediaMetadata::create(metadataType);
    // An empty title leaves its key out of the metadata instead of storing an empty text.
    if (!title.empty()) metadata->setString(title, pf::kCastMetadataKeyTitle);
    if (!subtitle.empty()) metadata->setString(subtitle, pf::kCastMetadataKeySubtitle);
    if (thumbnailURL)
        metadata->addImage({thumbnailURL->absoluteString(), kVLChromecastImageWidth, kVLChromecastImageHeight});
    // The device controller judges whether a queued item is playable by the text after the last
    // dot of this id, not by the MIME type.
    return pf::CastMediaInformation::create(url->absoluteString(), pf::kCastMediaStreamTypeNone, mimeType, metadata, 0);
}

pf::CastMediaInformationPtr mediaInfoWithSongURL(const std::shared_ptr<pf::URL>& url,
                                                 const std::shared_ptr<pf::URL>& thumbnailURL, const std::string& title,
                                                 const std::string& subtitle, const std::string& mimeType) {
    return mediaInfoWithURL(url, thumbnailURL, title, subtitle, mimeType, pf::kCastMediaMetadataTypeMusicTrack);
}

pf::CastMediaInformationPtr mediaInfoWithVideoURL(const std::shared_ptr<pf::URL>& url,
                                                  const std::shared_ptr<pf::URL>& thumbnailURL,
                                                  const std::string& title, const std::string& subtitle,
                                                  const std::string& mimeType) {
    return mediaInfoWithURL(url, thumbnailURL, title, subtitle, mimeType, pf::kCastMediaMetadataTypeMovie);
}
