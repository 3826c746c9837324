#pragma once

// A song of the device's music library, or a music file on the phone.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLMusicSongItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMusicSongItem> musicSongItem(const Context& context);
    static std::shared_ptr<VLMusicSongItem> musicSongItem();
    static std::shared_ptr<VLMusicSongItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                               const Context& context);
    static std::shared_ptr<VLMusicSongItem> itemWithDictionary(const pf::Dictionary& dictionary);
    static std::shared_ptr<VLMusicSongItem> musicItemWithId(const std::optional<std::string>& id,
                                                            const std::optional<std::string>& title,
                                                            const std::optional<std::string>& url,
                                                            const std::optional<pf::Date>& date, long viewCount,
                                                            unsigned long long size, const Context& context);
    static std::shared_ptr<VLMusicSongItem> musicItemWithId(const std::optional<std::string>& id,
                                                            const std::optional<std::string>& title,
                                                            const std::optional<std::string>& url,
                                                            const std::optional<pf::Date>& date, long viewCount,
                                                            unsigned long long size);
    void setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                     const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount,
                     unsigned long long size);

    /// The duration text ("1:02:03", "245") read as seconds.
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;

    std::optional<std::string> artist() const;
    void setArtist(std::optional<std::string> value);
    std::optional<std::string> album() const;
    void setAlbum(std::optional<std::string> value);
    std::optional<std::string> genre() const;
    void setGenre(std::optional<std::string> value);
    std::optional<std::string> fileName() const;
    void setFileName(std::optional<std::string> value);
    /// Seconds.
    double duration() const;
    void setDuration(double value);

    std::string className() const override { return "VLMusicSongItem"; }
};

using VLMusicSongItemPtr = std::shared_ptr<VLMusicSongItem>;
