#pragma once

// Pages of the device's photos: the whole list (filtered when the user chose
// metadata filters), the albums and the dates photos were taken, and the
// photos of one album or date. Entries the device marks deleted are dropped
// from every reply, and a refused reply goes through the failure handler,
// which makes the device error.

#include <memory>

#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceItems.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"

class VLGetPhotosAPIDelegate : public virtual VLMediaCategoryItemsDelegate {
public:
    static constexpr char kFinished[] = "getPhotosAPIFinished:allPictureCount:";
    static constexpr char kFailed[] = "pictureListingAPIFailedWithError:";
    static constexpr char kCategoryFinished[] = "getMediaCategoryItemsAPIFinished:";

    /// A page of photos without the deleted ones, and the device's total (a number).
    virtual void getPhotosAPIFinished(const pf::Array& entries, const pf::Value& count) { (void)entries, (void)count; }
    virtual void pictureListingAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetPhotosAPI : public VLBaseWebServiceAPI {
public:
    static constexpr long kPhotoListTag = 1013;
    static constexpr long kOldPhotoListTag = 1014;
    static constexpr long kCategoryListTag = 1015;
    static constexpr long kCategoryDetailsTag = 1016;

    static std::shared_ptr<VLGetPhotosAPI> create();

    std::shared_ptr<VLWebServiceTitledItem> detailedItem() const { return detailedItem_; }
    void setDetailedItem(std::shared_ptr<VLWebServiceTitledItem> item) { detailedItem_ = std::move(item); }

    void fetchPicturesInRange(pf::Range range, long long ordered, long long byCriteria);
    /// The first 60 photos, ascending by name.
    void fetchPicturesListing();
    void fetchPhotoAlbumsInRange(pf::Range range, long long ordered);
    void fetchDetailsForPhotoAlbum(const std::shared_ptr<VLWebServiceTitledItem>& album, pf::Range range,
                                   long long ordered, long long byCriteria);
    void getPhotoDatesInRange(pf::Range range, long long ordered);
    void getDetailsForPhotoDate(const std::shared_ptr<VLWebServiceTitledItem>& date, pf::Range range, long long ordered,
                                long long byCriteria);

    /// The entries without those whose "isDeleted" is 1.
    static pf::Array removeDeletedImagesFromArray(const pf::Array& entries);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

    /// What the last final failure reported for notifications: the device
    /// error under kVLFetchContentErrorKey, or nothing for an engine error.
    const pf::Dictionary& errorInfo() const { return errorInfo_; }

protected:
    VLGetPhotosAPI() = default;

private:
    void record(long long ordered, long long criteria, std::shared_ptr<VLWebServiceTitledItem> item,
                unsigned long contentType);
    void startCategoryList(const char* method, const char* endpoint, pf::Range range, const char* logFormat);

    std::shared_ptr<VLWebServiceTitledItem> detailedItem_;
    pf::Dictionary errorInfo_;
};
