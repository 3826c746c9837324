#pragma once

#include <cstdint>
#include <string>

namespace Kesp {

/// Result of a password-change failure of its own (not a server status).
inline constexpr uint32_t kUCUpdateOwnFailure = 0x7FFFFFFF;

/// Re-enciphers what the credentials server keeps under the old password's
/// keys: the access key, the private key and the device list. 0 on success,
/// kUCUpdateOwnFailure, or the result of the operation that failed. A run
/// that fails part-way is finished by running it again with the same
/// passwords. `locales` null: the account's own.
uint32_t tqUCUpdateCredentials(uint32_t timeoutMs, const std::string& email, const std::string& oldPassword,
                               const std::string& newPassword, const std::string* locales, const std::string& hint);

}  // namespace Kesp
