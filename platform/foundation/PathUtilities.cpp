/*
 * Splits, joins and trims slash-separated paths purely as text, without consulting the file
 * system. Most functions first drop trailing slashes through a shared helper that preserves the
 * root, then search backwards for the last slash or dot.
 */
#include "platform/foundation/PathUtilities.h"

namespace pf {

namespace {

// Without trailing slashes, except that the root stays "/".
std::string_view withoutTrailingSlashes(std::string_view path) {
    // Stopping at one character keeps the root: "///" becomes "/", "a/b//" becomes "a/b", and an
    // empty path stays empty. The result is a view into the caller's characters.
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    return path.substr(0, end);
}

// Shortens runs of slashes but keeps a single one at the end: "//a///b/" gives "/a/b/".
std::string collapsed(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

// Byte offset of the dot that starts the extension of the last component, or npos.
std::size_t extensionDot(std::string_view path) {
    std::size_t componentStart = path.rfind('/');
    componentStart = componentStart == std::string_view::npos ? 0 : componentStart + 1;
    std::size_t dot = path.rfind('.');
    // A dot that begins the component marks a hidden name, not an extension, as in ".profile". A
    // dot in an earlier directory is also rejected: in "dir.d/file" the component starts at 6 and
    // the dot is at 3.
    if (dot == std::string_view::npos || dot <= componentStart) return std::string_view::npos;
    return dot;
}

}  // namespace

std::string lastPathComponent(std::string_view path) {
    std::string_view p = withoutTrailingSlashes(path);
    if (p == "/") return "/";
    std::size_t slash = p.rfind('/');
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
    std::string_view p = withoutTrailingSlashes(path);
    std::size_t dot = extensionDot(p);
    return dot == std::string_view::npos ? std::string() : std::string(p.substr(dot + 1));
}

std::string stringByDeletingLastPathComponent(std::string_view path) {
    std::string_view p = withoutTrailingSlashes(path);
    if (p == "/") return "/";
    std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) return {};
    // The slash is kept in the cut so that the parent of "/a" is "/", not empty; for "a/b" the cut
    // "a/" is then trimmed to "a".
    std::string_view parent = withoutTrailingSlashes(p.substr(0, slash + 1));
    return collapsed(parent);
}

std::string stringByDeletingPathExtension(std::string_view path) {
    std::string_view p = withoutTrailingSlashes(path);
    std::size_t dot = extensionDot(p);
    return std::string(dot == std::string_view::npos ? p : p.substr(0, dot));
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    std::string joined(path);
    // The separator is added without looking at either side, since collapsing repairs doubles: "/"
    // and "a" give "//a", then "/a".
    if (!joined.empty() && !component.empty()) joined += '/';
    joined += component;
    std::string out = collapsed(joined);
    return std::string(withoutTrailingSlashes(out));
}

std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension) {
    std::string_view p = withoutTrailingSlashes(path);
    // An extension needs a name to attach to, and a slash in it would create another component.
    if (p.empty() || p == "/" || extension.find('/') != std::string_view::npos) return std::nullopt;
    if (extension.empty()) return std::string(p);
    return std::string(p) + "." + std::string(extension);
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> out;
    if (path.empty()) return out;
    if (path.front() == '/') out.emplace_back("/");
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        std::size_t start = i;
        while (i < path.size() && path[i] != '/') ++i;
        if (i > start) out.emplace_back(path.substr(start, i - start));
    }
    bool onlyRoot = out.size() == 1 && path.front() == '/';
    // A trailing slash is reported as a last "/" component, so "/a//b/" gives "/", "a", "b", "/".
    // A path of slashes alone gives just one "/".
    if (path.back() == '/' && !out.empty() && !onlyRoot) out.emplace_back("/");
    return out;
}

std::string pathWithComponents(const std::vector<std::string>& components) {
    std::string joined;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i) joined += '/';
        joined += components[i];
    }
    // Undoes the doubled slash that a root component causes: "/", "a", "b" join to "//a/b" and
    // become "/a/b".
    return collapsed(joined);
}

bool isAbsolutePath(std::string_view path) {
    // A leading tilde counts as absolute, but it is not expanded here.
    return !path.empty() && (path.front() == '/' || path.front() == '~');
}

}  // namespace pf
