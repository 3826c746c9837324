#pragma once

// Property lists: reading any of the three formats into values, writing XML
// and binary, to memory or to a file (atomically or in place).

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

class PropertyList {
public:
    /// The platform's format numbers.
    enum class Format { OpenStep = 1, XML = 100, Binary = 200 };

    /// Parses XML, binary or old-style text (including the strings-file form,
    /// `"key" = "value";` without braces). None, with a 3840 error, for data
    /// that is not a property list. `format` receives the format read.
    static Value propertyListWithData(const Data& data, ErrorPtr* error = nullptr, Format* format = nullptr);
    static Value propertyListWithData(std::string_view bytes, ErrorPtr* error = nullptr, Format* format = nullptr);
    /// Reads and parses a file; a missing file gives error 260 with the path.
    static Value propertyListWithContentsOfFile(const std::string& path, ErrorPtr* error = nullptr,
                                                Format* format = nullptr);

    /// Serialises as XML or binary. None, with a 3852 error, when the tree holds
    /// something a property list cannot (null, objects, absent values, text
    /// that is not UTF-8 or holds a NUL), or for the old-style format, which
    /// the platform only reads.
    static std::optional<Data> dataWithPropertyList(const Value& plist, Format format, ErrorPtr* error = nullptr);
    /// Writes a file, as `writeToFile` writes data: atomically through a
    /// temporary file renamed over the target (keeping an existing file's
    /// permissions), so a reader sees the old or the new content, never a
    /// part. The folder must exist.
    static bool writePropertyList(const Value& plist, const std::string& path, Format format, bool atomically,
                                  ErrorPtr* error = nullptr);

    /// Whether the tree can be written as a property list.
    static bool propertyListIsValid(const Value& plist);

private:
    static Value parseOpenStep(std::string_view text, std::string& problem);
};

}  // namespace pf
