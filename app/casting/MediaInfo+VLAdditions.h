#pragma once

#include <optional>
#include <string>

#include "platform/media/casting/MediaInfo.h"

/// A description with the media address and MIME type, then its title and description text.
pf::MediaInfoPtr mediaInfoWithUrl(const std::shared_ptr<pf::URL>& url, const std::optional<std::string>& title,
                                  const std::optional<std::string>& description, const std::string& mimeType);
