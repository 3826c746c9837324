#pragma once

// A genre of the device's music library, with its raw album list kept in memory.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLMusicGenreItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMusicGenreItem> musicGenreItem(const Context& context);
    static std::shared_ptr<VLMusicGenreItem> musicGenreItem();
    static std::shared_ptr<VLMusicGenreItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                                const Context& context);
    static std::shared_ptr<VLMusicGenreItem> itemWithDictionary(const pf::Dictionary& dictionary);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;
    std::optional<std::string> itemUrl() const override { return std::nullopt; }
    std::optional<std::string> itemId() const override { return std::nullopt; }

    long albumCount() const;
    void setAlbumCount(long value);
    long songsCount() const;
    void setSongsCount(long value);
    /// The device object's "albums" array, unchanged; none after a fault.
    const std::optional<pf::Array>& albums() const { return albums_; }
    void setAlbums(std::optional<pf::Array> albums);

    std::string className() const override { return "VLMusicGenreItem"; }

    pf::Value valueForKey(const std::string& key) const override;

protected:
    void clearInMemoryFields() override;

private:
    std::optional<pf::Array> albums_;
};

using VLMusicGenreItemPtr = std::shared_ptr<VLMusicGenreItem>;
