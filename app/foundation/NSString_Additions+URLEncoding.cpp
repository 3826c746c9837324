#include "app/foundation/NSString_Additions+URLEncoding.h"

#include "platform/foundation/PercentEncoding.h"

std::string encodedURLParameterString(std::string_view text) {
    return pf::stringByAddingLegacyPercentEscapes(text, "!*'();:@&=+$,/?%#[].");
}

std::string encodedURLString(std::string_view text) {
    return pf::stringByAddingLegacyPercentEscapes(text, "?=&+");
}

std::string decodedURLString(std::string_view text) {
    return pf::stringByRemovingPercentEncoding(text).value_or(std::string(text));
}
