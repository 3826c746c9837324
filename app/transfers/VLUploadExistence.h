#pragma once

// Whether an existence check (a HEAD of the destination) shows that the
// device holds the file already. Only a success whose Content-Length is
// given and equals a known size counts: a refusal, a missing header (read
// as 0 it would match every item of unknown size) or a size of 0 means upload.

#include <cstdint>
#include <optional>
#include <string>

inline bool VLDeviceHoldsFileOfSize(long status, const std::optional<std::string>& contentLength, std::uint64_t size) {
    if (status < 200 || status > 299 || size == 0 || !contentLength || contentLength->empty()) return false;
    if (contentLength->find_first_not_of("0123456789") != std::string::npos || contentLength->size() > 19) return false;
    return std::stoull(*contentLength) == size;
}
