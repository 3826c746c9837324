/*
 * Parses URL text into a reference, resolves it against an optional base once in the constructor,
 * and answers the accessors from those stored results. Component getters split the encoded text
 * first and decode afterwards, so an escaped delimiter doesn't act as one. Path edits take the
 * encoded path from ownPath, change it as text and hand it to withPath, which builds a new URL and
 * leaves this one as it was. File URLs also consult the disk where a directory has to be told from
 * a file.
 */
#include "platform/foundation/URL.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "platform/foundation/PercentEncoding.h"

namespace pf {

namespace {

// Falls back to the text as written when it can't be decoded, so callers get a string either way.
std::string decodedOrRaw(const std::string& text) {
    auto decoded = stringByRemovingPercentEncoding(text);
    return decoded ? *decoded : text;
}

// The size test keeps the root: "/a//" gives "/a", but "//" gives "/".
std::string pathWithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// stat follows symbolic links, so a link to a directory counts as one; a path that can't be read
// counts as no directory.
bool pathIsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer)) return buffer;
    return "/";
}

// The last segment of a percent-encoded path, trailing "/" aside.
std::pair<std::size_t, std::size_t> lastSegmentRange(const std::string& path) {
    // Gives a half-open range: for "/a/b/" end drops to 4, the slash before it is at 2, and the
    // result is {3, 4}, the "b". For "/" or an empty path both ends are 0, which callers see as no
    // segment.
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    auto slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return {start, end};
}

}  // namespace

URL::URL(std::string string, URIReference relative, URLPtr base)
    : string_(std::move(string)), relative_(std::move(relative)), base_(std::move(base)) {
    // A reference with its own scheme is already absolute; dropping the base here keeps baseURL,
    // isEqual and description from mentioning a base that plays no part.
    if (relative_.scheme || !base_) base_.reset();
    // The base was resolved when it was built, so one step is enough even for a chain of bases.
    absolute_ = base_ ? relative_.resolvedAgainst(base_->absolute_) : relative_;
    // Without a base the original text is kept exactly, not rebuilt from the components.
    absoluteString_ = base_ ? absolute_.toString() : string_;
}

URLPtr URL::URLWithString(std::string_view string) {
    if (string.empty()) return nullptr;
    auto reference = URIReference::parse(string);
    if (!reference) return nullptr;
    return std::make_shared<URL>(std::string(string), std::move(*reference), nullptr);
}

// Empty text is let through when there is a base, where it is a valid reference to the base
// itself.
URLPtr URL::URLWithString(std::string_view string, const URLPtr& relativeToURL) {
    if (!relativeToURL) return URLWithString(string);
    auto reference = URIReference::parse(string);
    if (!reference) return nullptr;
    return std::make_shared<URL>(std::string(string), std::move(*reference), relativeToURL);
}

URLPtr URL::fileURLWithPath(std::string_view path) {
    if (path.empty()) return nullptr;
    std::string full(path);
    // The full path serves only the directory test; the path as given is passed on, so a relative
    // one still gets a base URL.
    if (full[0] != '/') full = currentDirectory() + "/" + full;
    return fileURLWithPath(path, pathIsDirectory(full));
}

URLPtr URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    if (path.empty()) return nullptr;
    static const URLCharacterSet kAllowed = URLCharacterSet::URLPathAllowed();
    std::string encoded = stringByAddingPercentEncoding(path, kAllowed);
    if (isDirectory && encoded.back() != '/') encoded += '/';
    if (path[0] == '/') return URLWithString("file://" + encoded);
    // A colon in the first segment would read as a scheme.
    auto firstSlash = std::min(encoded.find('/'), encoded.size());
    std::string first;
    // Only the first segment needs this: "a:b/c:d" becomes "a%3Ab/c:d".
    for (char c : std::string_view(encoded).substr(0, firstSlash))
        first += c == ':' ? std::string("%3A") : std::string(1, c);
    // The current directory is an absolute path, so the inner call returns from the branch above
    // and doesn't recurse further.
    return URLWithString(first + encoded.substr(firstSlash), fileURLWithPath(currentDirectory(), true));
}

URLPtr URL::absoluteURL() const {
    return URLWithString(absoluteString_);
}

std::optional<std::string> URL::host() const {
    if (!absolute_.authority) return std::nullopt;
    auto parts = URIReference::splitAuthority(*absolute_.authority);
    if (!parts || parts->host.empty()) return std::nullopt;
    std::string host = parts->host;
    // The brackets mark an IP literal and aren't part of the address: "[::1]" gives "::1".
    if (host.front() == '[') return host.substr(1, host.size() - 2);
    return decodedOrRaw(host);
}

std::optional<long> URL::port() const {
    if (!absolute_.authority) return std::nullopt;
    auto parts = URIReference::splitAuthority(*absolute_.authority);
    // An empty port, as in "host:", must stop here because std::stol throws on text without
    // digits.
    if (!parts || !parts->port || parts->port->empty()) return std::nullopt;
    return std::stol(*parts->port);
}

std::optional<std::string> URL::user() const {
    if (!absolute_.authority) return std::nullopt;
    auto parts = URIReference::splitAuthority(*absolute_.authority);
    if (!parts || !parts->userinfo) return std::nullopt;
    // Without a colon, find gives npos and substr takes the whole user info. Splitting before
    // decoding keeps an escaped colon in the user: "a%3Ab:c" gives "a:b".
    return decodedOrRaw(parts->userinfo->substr(0, parts->userinfo->find(':')));
}

std::optional<std::string> URL::password() const {
    if (!absolute_.authority) return std::nullopt;
    auto parts = URIReference::splitAuthority(*absolute_.authority);
    if (!parts || !parts->userinfo) return std::nullopt;
    auto colon = parts->userinfo->find(':');
    // "u@host" has no password, while "u:@host" has an empty one.
    if (colon == std::string::npos) return std::nullopt;
    return decodedOrRaw(parts->userinfo->substr(colon + 1));
}

// Decoding turns "%2F" into a plain "/", so the result can't be split back into the original
// segments; the methods that edit paths work on the encoded text instead.
std::string URL::path() const {
    return pathWithoutTrailingSlash(decodedOrRaw(absolute_.path));
}

std::string URL::relativePath() const {
    return pathWithoutTrailingSlash(decodedOrRaw(relative_.path));
}

// Only the last segment is searched: "/a;x/b;y=1;z/" gives "y=1;z".
std::optional<std::string> URL::parameterString() const {
    auto [start, end] = lastSegmentRange(absolute_.path);
    auto semicolon = absolute_.path.find(';', start);
    if (semicolon == std::string::npos || semicolon >= end) return std::nullopt;
    return absolute_.path.substr(semicolon + 1, end - semicolon - 1);
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    // The root is the one path that still ends with "/" here; without this case its name would
    // come out empty.
    if (p == "/") return p;
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
    std::string name = lastPathComponent();
    auto dot = name.rfind('.');
    // A dot at the front marks a hidden name, not an extension: ".profile" gives an empty text,
    // "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || name == "/") return {};
    return name.substr(dot + 1);
}

std::vector<std::string> URL::pathComponents() const {
    std::vector<std::string> out;
    std::string p = path();
    if (p.empty()) return out;
    std::size_t i = 0;
    if (p[0] == '/') {
        out.emplace_back("/");
        i = 1;
    }
    while (i < p.size()) {
        auto slash = p.find('/', i);
        if (slash == std::string::npos) slash = p.size();
        // Empty segments are skipped, so "/a//b" gives "/", "a", "b".
        if (slash > i) out.push_back(p.substr(i, slash - i));
        i = slash + 1;
    }
    return out;
}

// Reads the encoded path, since path() has already cut the trailing slash off.
bool URL::hasDirectoryPath() const {
    return !absolute_.path.empty() && absolute_.path.back() == '/';
}

bool URL::isFileURL() const {
    if (!absolute_.scheme) return false;
    const std::string& s = *absolute_.scheme;
    // Setting bit 0x20 folds ASCII capitals to lower case, so "FILE" matches too.
    return s.size() == 4 && (s[0] | 0x20) == 'f' && (s[1] | 0x20) == 'i' && (s[2] | 0x20) == 'l' &&
           (s[3] | 0x20) == 'e';
}

// The test must stay the same as in withPath; otherwise a path read from one reference would be
// written into the other.
const std::string& URL::ownPath() const {
    bool relativeCarriesPath = base_ && !relative_.authority && !relative_.path.empty();
    return relativeCarriesPath ? relative_.path : absolute_.path;
}

// With a base, "b/c" stays relative to it. A reference without a path of its own, such as "?q",
// has its path from the base, so the edit goes into the absolute URL and the result has no base.
URLPtr URL::withPath(const std::string& percentEncodedPath) const {
    bool relativeCarriesPath = base_ && !relative_.authority && !relative_.path.empty();
    URIReference reference = relativeCarriesPath ? relative_ : absolute_;
    reference.path = percentEncodedPath;
    // A path after an authority starts with "/".
    if (reference.authority && !reference.path.empty() && reference.path[0] != '/')
        reference.path.insert(reference.path.begin(), '/');
    return std::make_shared<URL>(reference.toString(), reference, relativeCarriesPath ? base_ : nullptr);
}

URLPtr URL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const {
    static const URLCharacterSet kAllowed = URLCharacterSet::URLPathAllowed();
    std::string p = ownPath();
    while (!component.empty() && component.front() == '/') component.remove_prefix(1);
    if (p.empty() ? absolute_.authority.has_value() : p.back() != '/') p += '/';
    p += stringByAddingPercentEncoding(component, kAllowed);
    if (isDirectory && (p.empty() || p.back() != '/')) p += '/';
    return withPath(p);
}

URLPtr URL::URLByAppendingPathComponent(std::string_view component) const {
    auto appended = URLByAppendingPathComponent(component, false);
    // The disk can be asked only once the full path is known, so a directory is built a second
    // time with its slash.
    if (isFileURL() && !appended->hasDirectoryPath() && pathIsDirectory(appended->path()))
        return URLByAppendingPathComponent(component, true);
    return appended;
}

URLPtr URL::URLByDeletingLastPathComponent() const {
    std::string p = ownPath();
    std::size_t end = p.size();
    while (end > 0 && p[end - 1] == '/') --end;
    if (end == 0) return withPath(p);  // empty or the root
    auto slash = p.rfind('/', end - 1);
    return withPath(slash == std::string::npos ? "./" : p.substr(0, slash + 1));
}

URLPtr URL::URLByAppendingPathExtension(std::string_view extension) const {
    // "/" is left out, so a slash in the extension is escaped and can't start a new segment.
    static const URLCharacterSet kAllowed = URLCharacterSet::URLPathAllowed().removing("/");
    std::string p = ownPath();
    auto [start, end] = lastSegmentRange(p);
    if (start == end) return withPath(p);
    // The insertion point lies before trailing slashes: "/a/b/" with "txt" becomes "/a/b.txt/".
    p.insert(end, "." + stringByAddingPercentEncoding(extension, kAllowed));
    return withPath(p);
}

URLPtr URL::URLByDeletingPathExtension() const {
    std::string p = ownPath();
    auto [start, end] = lastSegmentRange(p);
    auto dot = p.rfind('.', end == 0 ? 0 : end - 1);
    // A dot at or before the start belongs to a hidden name or an earlier segment, so "/a.b/c" and
    // "/.profile" stay unchanged.
    if (dot == std::string::npos || dot <= start || dot >= end) return withPath(p);
    p.erase(dot, end - dot);
    return withPath(p);
}

URLPtr URL::standardizedURL() const {
    URIReference reference = absolute_;
    // Paths without a leading "/", such as the one in "mailto:a", are left as they are.
    if (!reference.path.empty() && reference.path[0] == '/')
        reference.path = URIReference::removeDotSegments(reference.path);
    return std::make_shared<URL>(reference.toString(), reference, nullptr);
}

std::string URL::description() const {
    return base_ ? string_ + " -- " + base_->description() : string_;
}

bool URL::isEqual(const Object& other) const {
    auto url = dynamic_cast<const URL*>(&other);
    if (!url || url->string_ != string_) return false;
    // If either base is missing, the URLs are equal only when both are.
    if (!base_ || !url->base_) return !base_ && !url->base_;
    return base_->isEqual(*url->base_);
}

// A relative URL and its absolute form hash alike but aren't equal, because isEqual compares the
// bases too.
std::size_t URL::hash() const {
    return std::hash<std::string>()(absoluteString_);
}

}  // namespace pf
