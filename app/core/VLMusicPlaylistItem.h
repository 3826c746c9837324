#pragma once

// A music playlist of the device, made by the device or by a user.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"

class VLMusicPlaylistItem : public VLBaseItem {
public:
    static std::shared_ptr<VLMusicPlaylistItem> playlistItem(const Context& context);
    static std::shared_ptr<VLMusicPlaylistItem> playlistItem();
    static std::shared_ptr<VLMusicPlaylistItem> itemWithDictionary(const pf::Dictionary& dictionary,
                                                                   const Context& context);
    static std::shared_ptr<VLMusicPlaylistItem> itemWithDictionary(const pf::Dictionary& dictionary);
    static std::shared_ptr<VLMusicPlaylistItem> playlistItemWithTitle(const std::optional<std::string>& title,
                                                                      long songCount,
                                                                      const std::optional<std::string>& url,
                                                                      const Context& context);
    static std::shared_ptr<VLMusicPlaylistItem> playlistItemWithTitle(const std::optional<std::string>& title,
                                                                      long songCount,
                                                                      const std::optional<std::string>& url);
    void setupWithTitle(const std::optional<std::string>& title, long songCount, const std::optional<std::string>& url);

    void defaultSetup() override;
    /// The device's length in seconds becomes minutes.
    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;
    std::optional<std::string> itemId() const override { return std::nullopt; }

    /// The owner text contains this installation's client identifier.
    bool isMyCustomPlaylist() const;
    /// Custom, and shared or this installation's own.
    bool isCustomPlaylistEditable() const;

    std::optional<std::string> friendlyName() const;
    void setFriendlyName(std::optional<std::string> value);
    long songsCount() const;
    void setSongsCount(long value);
    bool isCustom() const;
    void setIsCustom(bool value);
    std::optional<std::string> ownerId() const;
    void setOwnerId(std::optional<std::string> value);
    bool isShared() const;
    void setIsShared(bool value);
    long versionNumber() const;
    void setVersionNumber(long value);
    /// Minutes, with the fraction.
    double duration() const;
    void setDuration(double value);

    std::string className() const override { return "VLMusicPlaylistItem"; }
};

using VLMusicPlaylistItemPtr = std::shared_ptr<VLMusicPlaylistItem>;
