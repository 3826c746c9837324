#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/InputStream.h"
#include "platform/foundation/Value.h"

namespace pf {

/// A sink of bytes: a file (from its start, or appending) or memory.
class OutputStream : public Object {
public:
    static std::shared_ptr<OutputStream> outputStreamToFileAtPath(const std::string& path, bool append);
    static std::shared_ptr<OutputStream> outputStreamToMemory();

    virtual void open() = 0;
    virtual void close() = 0;
    /// Writes all of the bytes: `length` on success, -1 on error (see streamError).
    virtual long write(const std::uint8_t* buffer, std::size_t length) = 0;
    virtual StreamStatus streamStatus() const = 0;
    virtual ErrorPtr streamError() const = 0;
    /// What a memory stream holds; empty for a file stream.
    virtual Data data() const { return {}; }
};

using OutputStreamPtr = std::shared_ptr<OutputStream>;

}  // namespace pf
