#pragma once

// Pages of the device's videos: the whole list (filtered when the user chose
// metadata filters), the genre, year and album lists, and the videos of one
// genre, year or album, "Home Videos" among the genres.

#include <memory>
#include <string>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"

class VLGetVideosAPIDelegate : public virtual VLMediaCategoryItemsDelegate {
public:
    static constexpr char kFinished[] = "getVideosAPIFinished:allMoviesCount:";
    static constexpr char kFailed[] = "getVideosAPIFailedWithError:";
    static constexpr char kCategoryFinished[] = "getMediaCategoryItemsAPIFinished:";

    /// A page of videos (codes 1011, 1012, 1016) and the total as the device sent it.
    virtual void getVideosAPIFinished(const pf::Array& entries, const pf::Value& count) { (void)entries, (void)count; }
    virtual void getVideosAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetVideosAPI : public VLBaseWebServiceAPI {
public:
    // Action codes.
    static constexpr long kVideoListTag = 1011;
    static constexpr long kOldVideoListTag = 1012;
    static constexpr long kCategoryListTag = 1015;
    static constexpr long kCategoryDetailsTag = 1016;

    static std::shared_ptr<VLGetVideosAPI> create();
    /// Prepared for requestForHomeVideoGenre (content type 40).
    static std::shared_ptr<VLGetVideosAPI> initForHomeVideosWithRange(pf::Range range, long long orderMode,
                                                                      long long orderCriteria);

    pf::Range range() const { return range_; }
    void setRange(pf::Range range) { range_ = range; }
    const std::string& searchKey() const { return searchKey_; }
    void setSearchKey(std::string key) { searchKey_ = std::move(key); }
    const std::string& firstLetter() const { return firstLetter_; }
    void setFirstLetter(std::string letter) { firstLetter_ = std::move(letter); }
    std::shared_ptr<VLWebServiceTitledItem> detailedItem() const { return detailedItem_; }
    void setDetailedItem(std::shared_ptr<VLWebServiceTitledItem> item) { detailedItem_ = std::move(item); }

    void getVideosAPIRequestInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                                    long long byCriteria);
    /// The first 60 videos, ascending by name.
    void getVideosAPIRequest();
    void getVideoGenresInRange(pf::Range range, long long ordered);
    void getDetailsForVideoGenre(const std::shared_ptr<VLWebServiceTitledItem>& genre, pf::Range range,
                                 long long ordered, long long byCriteria);
    void requestForHomeVideoGenre(long long ordered, long long byCriteria);
    void getVideoYearsInRange(pf::Range range, long long ordered);
    void getDetailsForVideoYear(const std::shared_ptr<VLWebServiceTitledItem>& year, pf::Range range, long long ordered,
                                long long byCriteria);
    void getVideoAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                               long long ordered);
    void getDetailsForVideoAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album, pf::Range range,
                                 long long ordered, long long byCriteria);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetVideosAPI() = default;

private:
    void recordListing(pf::Range range, long long orderMode, long long criteria, std::string letter, std::string key,
                       std::shared_ptr<VLWebServiceTitledItem> item, unsigned long contentType);
    /// "order" where the device lists getVideo.psp, "ordered" otherwise.
    static const char* categoryOrderKey();
    VLWebServiceCall categoryList(const char* endpoint, const char* logFormat) const;
    VLWebServiceCall categoryDetails(const char* endpoint, const char* itemKey, const char* orderKey,
                                     const char* logFormat) const;

    pf::Range range_{0, 0};
    std::string searchKey_;
    std::string firstLetter_;
    std::shared_ptr<VLWebServiceTitledItem> detailedItem_;
};
