#include "app/foundation/NSData_Additions.h"

#include "platform/foundation/Digest.h"

std::string MD5(const pf::Data& data) {
    return pf::Digest::hex(pf::DigestAlgorithm::MD5, data);
}
