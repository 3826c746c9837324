#pragma once

#include <cstdint>
#include <string>

namespace Kesp {

/// The name of a link result (1-6) or of a server status (above 99).
std::string tqUserCredentialsErrorToString(uint32_t code);

}  // namespace Kesp
