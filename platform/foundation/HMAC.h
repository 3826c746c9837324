#pragma once

#include <string_view>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Value.h"

namespace pf {

/// Keyed message authentication (RFC 2104) over a digest.
class HMAC {
public:
    static Data compute(DigestAlgorithm algorithm, std::string_view key, std::string_view message);
    static Data compute(DigestAlgorithm algorithm, const Data& key, const Data& message);
};

}  // namespace pf
