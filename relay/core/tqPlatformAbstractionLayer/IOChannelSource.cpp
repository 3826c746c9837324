#include "relay/core/tqPlatformAbstractionLayer/IOChannelSource.h"

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

#include <unistd.h>

#include <cerrno>

namespace Kesp {

const EventSourceFuncs IOChannelSource::IOChannelEventSourceFuncs = {&IOChannelSource::prepare, &IOChannelSource::check,
                                                                     &IOChannelSource::dispatch};

IOChannelSource::IOChannelSource(int fd, uint16_t condition, ChannelCallback callback, void* userData,
                                 FreeFunction freeFunction)
    : EventSource(&IOChannelEventSourceFuncs, userData, freeFunction),
      pollfd_{fd, static_cast<short>(condition), 0},
      cbFn_(callback) {
    addPoll(&pollfd_);
}

bool IOChannelSource::prepare(EventSource*, int32_t* timeout) {
    *timeout = -1;
    return false;
}

bool IOChannelSource::check(EventSource* source) {
    auto* self = static_cast<IOChannelSource*>(source);
    return (self->pollfd_.revents & self->pollfd_.events) != 0;
}

bool IOChannelSource::dispatch(EventSource* source, void* userData) {
    auto* self = static_cast<IOChannelSource*>(source);
    const ChannelCallback cbFn = self->cbFn_;
    KESP_ASSERT(cbFn != NULL);
    const auto condition = static_cast<uint16_t>(self->pollfd_.revents & self->pollfd_.events);
    return cbFn(self, condition, userData);
}

int IOChannelSource::readChannelData(void* buffer, size_t size, size_t* bytesRead) {
    const ssize_t n = ::read(pollfd_.fd, buffer, size);
    if (n < 0) return errno;
    *bytesRead = static_cast<size_t>(n);
    return 0;
}

int IOChannelSource::writeChannelData(const void* data, size_t length, size_t* bytesWritten) {
    const ssize_t n = ::write(pollfd_.fd, data, length);
    if (n < 0) return errno;
    *bytesWritten = static_cast<size_t>(n);
    return 0;
}

}  // namespace Kesp
