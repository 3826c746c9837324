#pragma once

// Reading the project's keyed archives (format described in KeyedArchiver.h).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Coding.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class KeyedUnarchiver {
public:
    /// Builds an object from its decoded fields; null (and an error, when it
    /// likes) for fields it cannot accept. It must not throw.
    using Factory = std::function<ObjectPtr(const Dictionary& coder, ErrorPtr* error)>;

    /// Makes a class decodable under its archive name (process-wide).
    static void registerClass(const std::string& name, Factory factory);

    /// Decodes an archive. Objects are built only for class names that are
    /// both in `allowedClasses` and registered; any other class, and any data
    /// that is not such an archive, gives none and a 4864 error.
    static Value unarchivedObjectOfClasses(const std::vector<std::string>& allowedClasses, const Data& data,
                                           ErrorPtr* error = nullptr);
    /// Decodes an archive of a plain value tree (no objects allowed).
    static Value unarchivedValue(const Data& data, ErrorPtr* error = nullptr);
};

}  // namespace pf
