#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace pf {

/// The file errors of the platform: Cocoa-domain codes for a failed file
/// operation, with the path, the destination of a move or copy, and the
/// POSIX error under the underlying-error key.
class FileError {
public:
    /// What was being done: the codes differ for reads (260 for a missing
    /// file) and everything else (4).
    enum class Operation { Read, Write, Remove, Move, Copy, CreateDirectory, Link };

    static ErrorPtr make(Operation operation, int errnum, const std::string& path, const std::string& destination = {});
    /// Sets *out when out is not null; returns false, so callers can
    /// `return FileError::fail(...)`.
    static bool fail(ErrorPtr* out, Operation operation, int errnum, const std::string& path,
                     const std::string& destination = {});
    /// The Cocoa code of a POSIX error for an operation.
    static long codeFor(Operation operation, int errnum);
};

}  // namespace pf
