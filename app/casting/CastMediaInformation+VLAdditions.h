#pragma once

// Media informations of songs and videos as the streaming manager queues
// them on a Cast receiver: the address as the content id, no stream type,
// the MIME type as given, metadata with the title and subtitle when they are
// not empty and one 200 x 100 image when there is a thumbnail.

#include <memory>
#include <string>

#include "platform/media/cast/CastMediaInformation.h"

namespace pf {
class URL;
}

/// None without a URL.
pf::CastMediaInformationPtr mediaInfoWithURL(const std::shared_ptr<pf::URL>& url,
                                             const std::shared_ptr<pf::URL>& thumbnailURL, const std::string& title,
                                             const std::string& subtitle, const std::string& mimeType,
                                             long metadataType);
/// Metadata type 3 (a music track).
pf::CastMediaInformationPtr mediaInfoWithSongURL(const std::shared_ptr<pf::URL>& url,
                                                 const std::shared_ptr<pf::URL>& thumbnailURL, const std::string& title,
                                                 const std::string& subtitle, const std::string& mimeType);
/// Metadata type 1 (a movie).
pf::CastMediaInformationPtr mediaInfoWithVideoURL(const std::shared_ptr<pf::URL>& url,
                                                  const std::shared_ptr<pf::URL>& thumbnailURL,
                                                  const std::string& title, const std::string& subtitle,
                                                  const std::string& mimeType);
