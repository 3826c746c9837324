#pragma once

// The songs of one music album: a page, or the whole album at once.

#include <functional>
#include <memory>

#include "app/webservice/VLMusicDetailAPIBase.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Range.h"

class VLGetDetailedAlbumAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "albumDetailListingAPIFinished:totalSongCount:";
    static constexpr char kFailed[] = "albumDetailListingAPIFailed";

    virtual void albumDetailListingAPIFinished(const pf::Array& songs, const pf::Value& totalSongCount) {
        (void)songs, (void)totalSongCount;
    }
    virtual void albumDetailListingAPIFailed() {}
};

class VLGetDetailedAlbumAPI : public VLMusicDetailAPIBase {
public:
    static std::shared_ptr<VLGetDetailedAlbumAPI> create();

    std::shared_ptr<VLWebServiceSongCountItem> item() const { return item_; }
    void setItem(std::shared_ptr<VLWebServiceSongCountItem> item) { item_ = std::move(item); }
    /// Made with the songs in place of the default finished callback when set.
    void setFinishedSelector(std::function<void(const pf::Array& songs)> selector) {
        finishedSelector_ = std::move(selector);
    }

    void fetchDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album, pf::Range range,
                             long long ordered, long long orderCriteria);
    /// The first 60 songs.
    void fetchDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album, long long ordered,
                             long long orderCriteria);
    /// Every song of the album in one reply.
    void fetchAllDetailsOfAlbum(const std::shared_ptr<VLWebServiceSongCountItem>& album, long long ordered,
                                long long orderCriteria);

protected:
    VLGetDetailedAlbumAPI();
    bool acceptReply(const VLDeviceReply& reply) override;
    void reportDefaultFailure() override;

private:
    void start(const char* method, const std::shared_ptr<VLWebServiceSongCountItem>& album,
               std::optional<pf::Range> range, long long ordered, long long orderCriteria);

    std::shared_ptr<VLWebServiceSongCountItem> item_;
    std::function<void(const pf::Array&)> finishedSelector_;
};
