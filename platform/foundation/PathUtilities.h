#pragma once

// The platform's path operations on "/"-separated text. Runs of slashes count
// as one; a trailing slash does not start an empty component; "/" is the root
// component; a leading dot ("/a/.profile") does not start an extension.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

/// "/tmp/scratch.tiff" gives "scratch.tiff", "/tmp/" gives "tmp", "/" gives "/", "" gives "".
std::string lastPathComponent(std::string_view path);
/// "/tmp/scratch.tiff" gives "tiff", "/tmp/" and ".tiff" give "".
std::string pathExtension(std::string_view path);
/// "/tmp/scratch.tiff" and "/tmp/lock/" give "/tmp", "/tmp" gives "/", "scratch" gives "".
std::string stringByDeletingLastPathComponent(std::string_view path);
/// "/tmp/scratch.tiff" gives "/tmp/scratch", "scratch.bundle/" gives "scratch", ".tiff" stays.
std::string stringByDeletingPathExtension(std::string_view path);
/// Joined by one slash, runs of slashes collapsed, no trailing slash:
/// "/tmp/" + "scratch" gives "/tmp/scratch", "" + "scratch" gives "scratch".
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
/// "/tmp/scratch.old" + "tiff" gives "/tmp/scratch.old.tiff", "/tmp/" + "tiff"
/// gives "/tmp.tiff". None for "" and "/" (no component to extend) and for an
/// extension with a slash; an empty extension leaves the path as it is.
std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension);
/// "/tmp/scratch" gives "/", "tmp", "scratch"; a trailing slash gives a last "/".
std::vector<std::string> pathComponents(std::string_view path);
/// The reverse of pathComponents.
std::string pathWithComponents(const std::vector<std::string>& components);
bool isAbsolutePath(std::string_view path);

}  // namespace pf
