#pragma once

// The albums of one music artist: a page, or all of them at once.

#include <functional>
#include <memory>

#include "app/webservice/VLMusicDetailAPIBase.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Range.h"

class VLGetDetailedArtistAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "artistDetailListingAPIFinished:allCount:";
    static constexpr char kFailed[] = "artistDetailListingAPIFailed";

    virtual void artistDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) {
        (void)albums, (void)albumCount;
    }
    virtual void artistDetailListingAPIFailed() {}
};

class VLGetDetailedArtistAPI : public VLMusicDetailAPIBase {
public:
    static std::shared_ptr<VLGetDetailedArtistAPI> create();

    std::shared_ptr<VLWebServiceAlbumCountItem> item() const { return item_; }
    void setItem(std::shared_ptr<VLWebServiceAlbumCountItem> item) { item_ = std::move(item); }
    /// Made with the albums and the album count in place of the default finished callback when set.
    void setFinishedSelector(std::function<void(const pf::Array& albums, const pf::Value& albumCount)> selector) {
        finishedSelector_ = std::move(selector);
    }

    void fetchDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist, pf::Range range,
                              long long ordered, long long orderCriteria);
    /// The first 60 albums.
    void fetchDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist, long long ordered,
                              long long orderCriteria);
    /// Every album of the artist in one reply.
    void fetchAllDetailsOfArtist(const std::shared_ptr<VLWebServiceAlbumCountItem>& artist, long long ordered,
                                 long long orderCriteria);

protected:
    VLGetDetailedArtistAPI();
    bool acceptReply(const VLDeviceReply& reply) override;
    void reportDefaultFailure() override;

private:
    void start(const char* method, const std::shared_ptr<VLWebServiceAlbumCountItem>& artist,
               std::optional<pf::Range> range, long long ordered, long long orderCriteria);

    std::shared_ptr<VLWebServiceAlbumCountItem> item_;
    std::function<void(const pf::Array&, const pf::Value&)> finishedSelector_;
};
