#pragma once

// An artist of the device's music library.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLMusicArtistItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMusicArtistItem> musicArtistItem(const Context& context);
    static std::shared_ptr<VLMusicArtistItem> musicArtistItem();
    static std::shared_ptr<VLMusicArtistItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                                 const Context& context);
    static std::shared_ptr<VLMusicArtistItem> itemWithDictionary(const pf::Dictionary& dictionary);
    void setupWithName(const std::optional<std::string>& name, long albumCount, long songsCount);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;
    std::optional<std::string> itemUrl() const override { return std::nullopt; }

    long albumCount() const;
    void setAlbumCount(long value);
    long songsCount() const;
    void setSongsCount(long value);

    std::string className() const override { return "VLMusicArtistItem"; }
};

using VLMusicArtistItemPtr = std::shared_ptr<VLMusicArtistItem>;
