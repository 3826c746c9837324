#pragma once

// Low-level file calls shared by the file manager, file handles and data
// files. Each returns 0 or an errno value.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

namespace pf {

/// What a file system may lack; tests set these to run the fallbacks on any
/// file system.
struct FileSystemLimits {
    bool noRenameat2 = false;  // renameat2(RENAME_NOREPLACE) is refused
    bool noHardLinks = false;  // link() is refused
    bool crossDevice = false;  // every rename fails with EXDEV
    bool noXattrs = false;     // extended attributes are refused
};

class PosixFile {
public:
    using Limits = FileSystemLimits;

    /// Renames without ever replacing an existing destination (EEXIST then).
    /// Uses renameat2 with RENAME_NOREPLACE; where the file system refuses it,
    /// a hard link and unlink, else a reservation (an exclusive create of the
    /// destination) that the rename then replaces. EXDEV is passed through.
    static int renameNoReplace(const std::string& from, const std::string& to, const Limits& limits = {});

    static int writeAll(int fd, const std::uint8_t* bytes, std::size_t size);
    static int readAll(int fd, Data& out);
    /// Flushes a folder's entries (after a rename into it).
    static void syncDirectory(const std::string& directory);
    /// A name no other file in the folder is likely to have: ".name.tmp-XXXXXXXXXXXX".
    static std::string temporarySibling(const std::string& path);
    static std::string parentDirectory(const std::string& path);
    /// ".name<suffix>" beside the item, its name cut to `maxNameLength` bytes.
    static std::string hiddenSibling(const std::string& path, const std::string& suffix,
                                     std::size_t maxNameLength = std::string::npos);
    /// "folder/name" with one slash between; just the name when the folder is empty.
    static std::string childPath(const std::string& folder, const std::string& name);
    /// This process's identifier.
    static long processIdentifier();
    /// Whether a process of that identifier runs (one of another user's counts too).
    static bool processIsRunning(long pid);
};

}  // namespace pf
