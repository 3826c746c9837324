#pragma once

#include "relay/core/tqPlatformAbstractionLayer/EventSource.h"

#include <poll.h>

#include <cstddef>
#include <cstdint>

namespace Kesp {

/// An event source that watches one descriptor and calls its channel callback
/// with the conditions that were reported (returned AND requested events).
class IOChannelSource : public EventSource {
public:
    /// Returning false detaches the source.
    using ChannelCallback = bool (*)(IOChannelSource* source, uint16_t condition, void* userData);

    IOChannelSource(int fd, uint16_t condition, ChannelCallback callback, void* userData,
                    FreeFunction freeFunction = nullptr);

    int fd() const { return pollfd_.fd; }
    pollfd& pollRecord() { return pollfd_; }

    /// One read / write; 0 and the count on success, the platform error number on failure.
    int readChannelData(void* buffer, size_t size, size_t* bytesRead);
    int writeChannelData(const void* data, size_t length, size_t* bytesWritten);

    static const EventSourceFuncs IOChannelEventSourceFuncs;

private:
    static bool prepare(EventSource* source, int32_t* timeout);
    static bool check(EventSource* source);
    static bool dispatch(EventSource* source, void* userData);

    pollfd pollfd_;
    ChannelCallback cbFn_;
};

}  // namespace Kesp
