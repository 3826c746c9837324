/*
 * Declares the music variant of VLContentHandler, whose overrides cover the path from request
 * through conversion to sectioned or flat output. Lookup, sectioning, formatting and keepsListing
 * share one test, isAlbumDetail, and so have to agree on when albums are opened into songs.
 */
#pragma once

// Music: songs, playlists, artists, albums and genres, and what each
// playlist, artist, album and genre holds. The albums of an artist or genre
// (17, 21) are handed out as their songs, one section per album.

#include "app/content/VLContentHandler.h"

class VLMusicContentHandler : public VLContentHandler {
public:
    static std::shared_ptr<VLMusicContentHandler> create() { return made(std::make_shared<VLMusicContentHandler>()); }

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void cancelCurrentRequest() override;
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;
    pf::Value setupSectionedDataFromItems(const pf::Value& items, bool addAggregateItems) override;
    unsigned long totalItemCountForUnrevelledData(unsigned long total) override;
    pf::Value processDataForRequesterInFriendlyFormat(const pf::Value& items, bool addAggregateItems,
                                                      const pf::ManagedObjectContextPtr& context) override;
    pf::Array retrieveMatchingPersistentItemsForFetchDirection(long direction, pf::Range range,
                                                               const pf::ManagedObjectContextPtr& context) override;
    std::string className() const override { return "VLMusicContentHandler"; }

protected:
    // False for artist and genre details, where the songs handed out differ from the albums that
    // were fetched.
    bool keepsListing() const override { return !isAlbumDetail(); }

private:
    // Reads the filtering type, while fetchPageWithRange chooses its request by contentType_. A
    // new type that lists albums but should hand out songs has to be added here, and the lookup,
    // sectioning and formatting overrides then follow.
    bool isAlbumDetail() const { return fileringContentType_ == 17 || fileringContentType_ == 21; }
};
