#pragma once

// An album of the device's music library. Its songs are built, in the
// album's context, from the album's device object and kept in memory only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLBaseItem.h"
#include "app/core/VLMusicSongItem.h"

class VLMusicAlbumItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMusicAlbumItem> musicAlbumItem(const Context& context);
    static std::shared_ptr<VLMusicAlbumItem> musicAlbumItem();
    static std::shared_ptr<VLMusicAlbumItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                                const Context& context);
    static std::shared_ptr<VLMusicAlbumItem> itemWithDictionary(const pf::Dictionary& dictionary);

    void defaultSetup() override;
    /// In the album's own context.
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    /// Builds the songs in `context`: each takes the album's fetch identifier,
    /// thumbnail image, title (as album) and, lacking one, thumbnail URL, and
    /// its position in the list as index.
    void setupWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;
    std::optional<std::string> itemUrl() const override { return std::nullopt; }
    std::optional<std::string> itemId() const override { return std::nullopt; }

    std::optional<std::string> artist() const;
    void setArtist(std::optional<std::string> value);
    long songsCount() const;
    void setSongsCount(long value);
    std::optional<std::string> year() const;
    void setYear(std::optional<std::string> value);
    /// None until built from a device object (and again after a fault).
    const std::optional<std::vector<VLMusicSongItemPtr>>& songs() const { return songs_; }
    void setSongs(std::optional<std::vector<VLMusicSongItemPtr>> songs);

    std::string className() const override { return "VLMusicAlbumItem"; }

    pf::Value valueForKey(const std::string& key) const override;

protected:
    void clearInMemoryFields() override;

private:
    std::optional<std::vector<VLMusicSongItemPtr>> songs_;
};

using VLMusicAlbumItemPtr = std::shared_ptr<VLMusicAlbumItem>;
