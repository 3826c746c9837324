#pragma once

#include <cstdint>

namespace Kesp {

/// Completion of IStream::asyncReadData, on the stream's thread.
class IStreamReadHandler {
public:
    virtual ~IStreamReadHandler() = default;
    /// length > 0: bytes in the caller's buffer; 0: the peer ended the stream
    /// (data null); < 0: failure (negated error number, -1 descriptor error,
    /// -3 invalid descriptor). Call asyncReadData again to read more.
    virtual void readData(void* data, int64_t length) = 0;
};

}  // namespace Kesp
