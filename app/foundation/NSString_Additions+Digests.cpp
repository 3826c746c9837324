#include "app/foundation/NSString_Additions+Digests.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"

std::string base64StringforData(const pf::Data& data) {
    return pf::Base64::encode(data);
}

std::string SHA256(std::string_view text) {
    return pf::Digest::hex(pf::DigestAlgorithm::SHA256, text);
}

std::string MD5String(std::string_view text) {
    return pf::Digest::hex(pf::DigestAlgorithm::MD5, text.substr(0, text.find('\0')), /*uppercase=*/true);
}
