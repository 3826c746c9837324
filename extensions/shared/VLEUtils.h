#pragma once

// The free space the extensions check before they bring a file to the phone
// or build an upload body on it.

#include <cstdint>
#include <functional>
#include <optional>

class VLEUtils {
public:
    /// The free bytes of the file system that holds the user's documents; 0
    /// when its attributes cannot be read.
    static std::uint64_t getFreeDiskSpace();
    /// Whether a file of `size` bytes fits: only when it is smaller than the
    /// free space (a file as large as all of it leaves no room).
    static bool hasFreeDiskSpaceForSize(std::uint64_t size);

    /// Where the free space comes from (the documents' file system by
    /// default; tests give a figure); an empty one restores the default.
    using FreeSpaceSource = std::function<std::optional<std::uint64_t>()>;
    static void setFreeDiskSpaceSource(FreeSpaceSource source);
};
