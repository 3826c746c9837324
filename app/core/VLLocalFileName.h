#pragma once

// The one gate between names that come from outside (device URLs, file URLs
// other apps hand over) and the file system. A device URL's last component
// is percent-decoded before use, and "%2F" decodes to "/": "a%2F..%2Fx"
// would otherwise name a file two folders up. Every local file name made
// from such text passes through here.

#include <string>
#include <string_view>

/// The name files get whose URL yields no usable name ("", ".", "..").
inline constexpr char kVLFallbackLocalFileName[] = "download";

/// The local file name for a URL or path text: its last path component,
/// percent-decoded, then the last component of that again; NUL bytes become
/// "_"; "", ".", ".." and "/" become the fallback name. An ordinary name
/// ("My%20Song.mp3" -> "My Song.mp3") comes out as the platform would decode it.
std::string VLLocalFileNameForURLText(std::string_view text);

/// The same for text that is already decoded (a name from a file URL's path).
std::string VLSafeLocalFileName(std::string_view decodedName);

/// The name for the n-th collision (n >= 1): stem "_n" and, when there is
/// one, "." and the extension ("clip.mp4", 2 -> "clip_2.mp4").
std::string VLNumberedFileName(std::string_view stem, std::string_view extension, long n);

/// Whether a folder entry is the local copy of a file whose name has this
/// stem: the entry without its extension is the stem, or the stem, "_" and a
/// number (the collision names). With `caseInsensitive` ASCII case is ignored.
bool VLEntryNameMatchesStem(std::string_view entryName, std::string_view stem, bool caseInsensitive);
