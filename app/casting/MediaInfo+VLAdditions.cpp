/*
 * Builds a casting-library media description from an address and a MIME type, then hands over the
 * optional texts as they are.
 */
#include "app/casting/MediaInfo+VLAdditions.h"

pf::MediaInfoPtr mediaInfoWithUrl(const std::shared_ptr<pf::URL>& url, const std::optional<std::string>& title,
                                  const std::optional<std::string>& description, const std::string& mimeType) {
    auto info = std::make_shared<pf::MediaInfo>(url, mimeType);
    info->setTitle(title);
    info->setMediaDescription(description);
    return info;
}
