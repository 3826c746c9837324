#pragma once

// The open file behind a file stream, for copies the kernel can make between
// two files without passing the bytes through the process.

#include "platform/foundation/InputStream.h"
#include "platform/foundation/OutputStream.h"

namespace pf {

/// The descriptor of an open file stream, positioned where the stream is; -1
/// for a memory stream or a file stream that is not open (or failed). Bytes
/// moved through it move the stream's position with them.
int fileDescriptorOf(const InputStream& stream);
int fileDescriptorOf(const OutputStream& stream);

}  // namespace pf
