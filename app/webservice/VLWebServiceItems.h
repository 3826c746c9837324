#pragma once

// What the request classes read from, and write back into, the items of the
// item model whose contents they ask for. The item classes implement these.

#include <optional>
#include <string>

/// A grouping sent by its name: a genre, year, album, date or music group.
class VLWebServiceTitledItem {
public:
    virtual ~VLWebServiceTitledItem() = default;
    virtual std::string title() const = 0;
};

/// A music album, which learns its number of songs from the device.
class VLWebServiceSongCountItem : public virtual VLWebServiceTitledItem {
public:
    virtual void setSongsCount(long long count) = 0;
};

/// A music artist or genre, which learns its numbers of songs and albums.
class VLWebServiceAlbumCountItem : public virtual VLWebServiceSongCountItem {
public:
    virtual void setAlbumCount(long long count) = 0;
};

/// An item sent by its device path (a playlist file).
class VLWebServiceLocatedItem {
public:
    virtual ~VLWebServiceLocatedItem() = default;
    /// The device path as the device gave it (percent-encoded).
    virtual std::string url() const = 0;
};

/// A device folder, as the folder listings send it.
class VLWebServiceFolderItem {
public:
    virtual ~VLWebServiceFolderItem() = default;
    /// The folder's absolute device path; none when unknown.
    virtual std::optional<std::string> folderAbsUrl() const = 0;
    /// The device's folder identifier.
    virtual std::string entityID() const = 0;
};
