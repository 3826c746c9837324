#pragma once

// What an object implements to go into the project's keyed archive.

#include <string>

#include "platform/foundation/Value.h"

namespace pf {

// Error codes of the Cocoa domain for archives.
inline constexpr long kCoderReadCorruptError = 4864;
inline constexpr long kCoderValueNotFoundError = 4865;
inline constexpr long kCoderInvalidValueError = 4866;

/// An archivable object: it names its class and writes its state into a
/// dictionary. Decoding goes through the factory registered for that name
/// with `KeyedUnarchiver::registerClass`, and only for names the caller allows.
class Coding {
public:
    virtual ~Coding() = default;

    /// The name recorded in the archive.
    virtual std::string classNameForArchiver() const = 0;
    /// Writes the state; values may be any archivable value, nested objects too.
    virtual void encodeWithCoder(Dictionary& coder) const = 0;
};

}  // namespace pf
