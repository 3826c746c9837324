#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

/// Where a stream stands, with the platform's numbers.
enum class StreamStatus {
    NotOpen = 0,
    Opening = 1,
    Open = 2,
    Reading = 3,
    Writing = 4,
    AtEnd = 5,
    Closed = 6,
    Error = 7
};

/// A source of bytes read in pieces: from memory or from a file. Reads never
/// block on anything but the disk.
class InputStream : public Object {
public:
    static std::shared_ptr<InputStream> inputStreamWithData(std::shared_ptr<const Data> data);
    static std::shared_ptr<InputStream> inputStreamWithData(Data data);
    static std::shared_ptr<InputStream> inputStreamWithFileAtPath(const std::string& path);

    virtual void open() = 0;
    virtual void close() = 0;
    /// Up to `maxLength` bytes: the count read, 0 at the end, -1 on error (see streamError).
    virtual long read(std::uint8_t* buffer, std::size_t maxLength) = 0;
    /// Whether a read may give bytes (true also when only a read can tell).
    virtual bool hasBytesAvailable() const = 0;
    virtual StreamStatus streamStatus() const = 0;
    virtual ErrorPtr streamError() const = 0;
    /// For a stream whose bytes come at a pace (a throttled body): when a
    /// read would give nothing yet, keeps `ready`, calls it once (on any
    /// thread) when bytes may be read, and answers true; false when a read
    /// may give bytes now. Other streams answer false.
    virtual bool notifyWhenReadable(std::function<void()> ready) {
        (void)ready;
        return false;
    }
};

using InputStreamPtr = std::shared_ptr<InputStream>;

}  // namespace pf
