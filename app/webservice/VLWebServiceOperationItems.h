#pragma once

// What the file-operation and playlist requests read from the items they
// change. The item classes implement these; batches and the playlist
// selection hold the items as object values.

#include <optional>
#include <string>

/// A file or folder to rename.
class VLWebServiceFileItem {
public:
    virtual ~VLWebServiceFileItem() = default;
    virtual bool isFolderItem() const = 0;
    /// The folder's name, or the file's title.
    virtual std::string currentName() const = 0;
    /// The folder's absolute device path, or the file's URL, as the device gave it.
    virtual std::string devicePath() const = 0;
};

/// A music or photo playlist of the device.
class VLWebServicePlaylistItem {
public:
    virtual ~VLWebServicePlaylistItem() = default;
    /// The device path of the playlist file (percent-encoded, as the device gave it).
    virtual std::string url() const = 0;
    virtual long versionNumber() const = 0;
    virtual std::optional<std::string> ownerId() const = 0;
    virtual bool isShared() const = 0;
    /// The file operation the item takes part in (0: none).
    virtual void setCurrentExecutingFileOperation(long operation) = 0;
};
