#pragma once

// The albums of one music genre, a page at a time.

#include <functional>
#include <memory>

#include "app/webservice/VLMusicDetailAPIBase.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Range.h"

class VLGetDetailedGenreAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "genreDetailListingAPIFinished:allCount:";
    static constexpr char kFailed[] = "genreDetailsListingAPIFailed";

    virtual void genreDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) {
        (void)albums, (void)albumCount;
    }
    virtual void genreDetailsListingAPIFailed() {}
};

class VLGetDetailedGenreAPI : public VLMusicDetailAPIBase {
public:
    static std::shared_ptr<VLGetDetailedGenreAPI> create();

    std::shared_ptr<VLWebServiceAlbumCountItem> item() const { return item_; }
    void setItem(std::shared_ptr<VLWebServiceAlbumCountItem> item) { item_ = std::move(item); }
    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    /// Made with the albums and the album count in place of the default finished callback when set.
    void setFinishedSelector(std::function<void(const pf::Array& albums, const pf::Value& albumCount)> selector) {
        finishedSelector_ = std::move(selector);
    }

    void fetchGenres(const std::shared_ptr<VLWebServiceAlbumCountItem>& genre, pf::Range range, long long ordered,
                     long long orderCriteria);
    /// The first 60 albums.
    void fetchGenres(const std::shared_ptr<VLWebServiceAlbumCountItem>& genre, long long ordered,
                     long long orderCriteria);

protected:
    VLGetDetailedGenreAPI();
    bool acceptReply(const VLDeviceReply& reply) override;
    void reportDefaultFailure() override;

private:
    std::shared_ptr<VLWebServiceAlbumCountItem> item_;
    pf::Range range_{0, 0};
    std::function<void(const pf::Array&, const pf::Value&)> finishedSelector_;
};
