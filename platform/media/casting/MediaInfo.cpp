/*
 * Describes a medium by its address and MIME type, tolerating a missing address.
 */
#include "platform/media/casting/MediaInfo.h"

#include "platform/foundation/URL.h"

namespace pf {

std::string MediaInfo::description() const {
    return "<MediaInfo " + (url_ ? url_->absoluteString() : std::string("(no address)")) + " " + mimeType_ + ">";
}

}  // namespace pf
