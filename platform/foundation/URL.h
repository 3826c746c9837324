#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URIReference.h"
#include "platform/foundation/Value.h"

namespace pf {

class URL;
using URLPtr = std::shared_ptr<URL>;

// Resource-value keys of file URLs.
inline constexpr const char* kURLIsExcludedFromBackupKey = "NSURLIsExcludedFromBackupKey";
inline constexpr const char* kURLIsDirectoryKey = "NSURLIsDirectoryKey";
inline constexpr const char* kURLIsHiddenKey = "NSURLIsHiddenKey";
inline constexpr const char* kURLFileSizeKey = "NSURLFileSizeKey";
inline constexpr const char* kURLTotalFileAllocatedSizeKey = "NSURLTotalFileAllocatedSizeKey";
inline constexpr const char* kURLContentModificationDateKey = "NSURLContentModificationDateKey";
inline constexpr const char* kURLCreationDateKey = "NSURLCreationDateKey";
inline constexpr const char* kURLNameKey = "NSURLNameKey";

/// A URL: an RFC 3986 reference, optionally relative to a base URL.
/// Immutable; equal when the text and the base are equal.
class URL : public Object {
public:
    /// None for text that is not a URL (see URIReference::parse); the empty
    /// text is a URL only relative to a base.
    static URLPtr URLWithString(std::string_view string);
    /// A URL relative to a base; a string with a scheme ignores the base.
    static URLPtr URLWithString(std::string_view string, const URLPtr& relativeToURL);
    /// A file URL of a path, a directory when the path names one now.
    static URLPtr fileURLWithPath(std::string_view path);
    /// A file URL of a path; a directory URL ends with "/". A relative path is
    /// relative to the current directory, which becomes the base URL.
    static URLPtr fileURLWithPath(std::string_view path, bool isDirectory);

    /// The text the URL was made from.
    const std::string& relativeString() const { return string_; }
    /// The text of the resolved URL.
    const std::string& absoluteString() const { return absoluteString_; }
    const URLPtr& baseURL() const { return base_; }
    /// This URL resolved, without a base.
    URLPtr absoluteURL() const;

    std::optional<std::string> scheme() const { return absolute_.scheme; }
    /// Percent-decoded; an IP literal without its brackets; none when empty.
    std::optional<std::string> host() const;
    std::optional<long> port() const;
    /// Percent-decoded user and password of the user info.
    std::optional<std::string> user() const;
    std::optional<std::string> password() const;
    /// The resolved path, percent-decoded, without a trailing "/" (except "/").
    std::string path() const;
    /// The path of the relative text alone, decoded likewise.
    std::string relativePath() const;
    /// Query and fragment as written (not decoded).
    std::optional<std::string> query() const { return absolute_.query; }
    std::optional<std::string> fragment() const { return absolute_.fragment; }
    /// The text after the first ";" of the path's last segment, as written.
    std::optional<std::string> parameterString() const;
    /// The resolved path as written (escapes kept).
    const std::string& percentEncodedPath() const { return absolute_.path; }

    std::string lastPathComponent() const;
    std::string pathExtension() const;
    std::vector<std::string> pathComponents() const;
    /// Whether the path ends with "/".
    bool hasDirectoryPath() const;
    bool isFileURL() const;

    /// Adds a path component (percent-encoding it for a path; "/" in it
    /// stays a separator), keeping query and fragment.
    URLPtr URLByAppendingPathComponent(std::string_view component, bool isDirectory) const;
    /// As above; for a file URL, a directory when the result names one now.
    URLPtr URLByAppendingPathComponent(std::string_view component) const;
    /// The URL of the parent: ".../b/c" and ".../b/c/" give ".../b/". The root
    /// stays the root.
    URLPtr URLByDeletingLastPathComponent() const;
    URLPtr URLByAppendingPathExtension(std::string_view extension) const;
    URLPtr URLByDeletingPathExtension() const;
    /// The absolute URL with "." and ".." segments removed from its path.
    URLPtr standardizedURL() const;

    /// Resource values of file URLs (the keys above). None for another key,
    /// a URL that is not a file URL, or a missing file (with the error set).
    Value resourceValueForKey(std::string_view key, ErrorPtr* error = nullptr) const;
    /// Sets a resource value; only kURLIsExcludedFromBackupKey can be set.
    bool setResourceValue(const Value& value, std::string_view key, ErrorPtr* error = nullptr) const;

    const URIReference& components() const { return absolute_; }

    std::string description() const override;
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;

    /// Use the factories; this one takes a parsed reference.
    URL(std::string string, URIReference relative, URLPtr base);

private:
    // A URL with another path: in the relative text when that carries the
    // path, else in the absolute URL.
    URLPtr withPath(const std::string& percentEncodedPath) const;
    const std::string& ownPath() const;

    std::string string_;
    URIReference relative_;
    URIReference absolute_;
    URLPtr base_;
    std::string absoluteString_;
};

}  // namespace pf
