#include "app/foundation/NSString_VLPathAdditions.h"

#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/TypeDatabase.h"

std::optional<std::string> vl_UTIFromFilePathExtension(std::string_view path) {
    return pf::TypeDatabase::shared().preferredIdentifierForTag(pf::TypeDatabase::kTagClassFilenameExtension,
                                                                pf::pathExtension(path));
}

std::optional<std::string> vl_MIMETypeFromFilePathExtension(std::string_view path) {
    std::optional<std::string> identifier = vl_UTIFromFilePathExtension(path);
    if (!identifier) return std::nullopt;
    return pf::TypeDatabase::shared().MIMETypeForIdentifier(*identifier);
}
