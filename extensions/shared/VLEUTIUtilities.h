#pragma once

// File names to uniform type identifiers, with a cache per object (the
// listing parser, the share extension's reader and the picker keep one each),
// and the test of a type against the types a host accepts.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VLEUTIUtilities {
public:
    /// The platform's answer for a file-name extension: its preferred type,
    /// a dynamic one for an extension it does not know.
    using TypeLookup = std::function<std::optional<std::string>(std::string_view extension)>;

    /// An empty cache over the platform's type database.
    VLEUTIUtilities();
    /// The same over another lookup (tests count the questions).
    explicit VLEUTIUtilities(TypeLookup lookup);

    /// The type of the name's extension: cached by the extension exactly as
    /// written (report.PDF and report.pdf are two entries); a name without
    /// one asks the platform every time. None when the platform has no answer.
    std::optional<std::string> UTIForFileName(std::string_view fileName);

    /// Yes when the list holds the generic item type, else when the type
    /// conforms to one of the list; no for an empty list.
    static bool UTITypeConformsToUTIList(std::string_view UTI, const std::vector<std::string>& list);

    /// The cache: extension to type, never trimmed.
    std::map<std::string, std::string> extensionToUTI() const;

private:
    TypeLookup lookup_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> extensionToUTI_;
};
