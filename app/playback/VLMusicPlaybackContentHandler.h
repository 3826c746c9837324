#pragma once

// The songs of one group (a playlist, album, artist or genre) for the music
// player, page by page: the music handler fixed to music playback (57), its
// filtering type taken from the group, asking the network manager's playback
// fetches and listening to their four result notifications.

#include <memory>

#include "app/content/VLMusicContentHandler.h"

class VLMusicPlaybackContentHandler final : public VLMusicContentHandler {
public:
    static std::shared_ptr<VLMusicPlaybackContentHandler> create();
    VLMusicPlaybackContentHandler();

    // The fixed values cannot be changed from outside.
    void setContentType(unsigned long) override {}
    void setFileringContentType(unsigned long) override {}
    void setOrderMode(long) override {}
    void setOrderCriteria(long) override {}
    /// Also sets the filtering type from the group's kind.
    void setReferenceItem(std::shared_ptr<VLBaseItem> value) override;
    /// 17 artist, 19 album, 15 playlist, 21 genre, else 0.
    static unsigned long contentTypeForItem(const std::shared_ptr<VLBaseItem>& item);

    /// The next page of the group already asked for (or its first page again
    /// when none is left), else the first page of a new group.
    bool fetchPlaybackDetailsForItem(const std::shared_ptr<VLBaseItem>& item, VLContentFetchCompletionBlock block);
    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    std::string currentFetchKeyForDirection(long direction) const override;
    std::string className() const override { return "VLMusicPlaybackContentHandler"; }

protected:
    void addInitialObservers() override;
};
