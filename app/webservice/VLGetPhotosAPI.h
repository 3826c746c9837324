#pragma once

// Pages of the device's photos: the whole list (filtered when the user chose
// metadata filters), the albums and the dates photos were taken, and the
// photos of one album or date. Entries the device marks deleted are dropped
// from every reply, and a refused reply goes through the failure handler,
// which makes the device error.

#include <memory>

#include "app/core/VLBatchOperation.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLWebServiceItems.h"
#include "app/webservice/VLWebServiceOperationItems.h"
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

    static constexpr char kPlaylistOperationFinished[] = "photoPlaylistOperationFinished";
    static constexpr char kPlaylistOperationFailed[] = "photoPlaylistOperationFailedWithError:";
    /// A photo playlist was created, renamed, deleted, shared or edited (or a batch deleted).
    virtual void photoPlaylistOperationFinished() {}
    virtual void photoPlaylistOperationFailedWithError(const pf::ErrorPtr& error) { (void)error; }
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

    // Photo playlists (".ppls" files): listings answer like the category
    // listings and photo pages; operations post notifications of their own.
    static constexpr long kPlaylistCreateTag = 1017;
    static constexpr long kPlaylistRenameTag = 1021;
    static constexpr long kPlaylistDeleteTag = 1022;
    static constexpr long kPlaylistDeleteBatchTag = 1023;
    static constexpr long kPlaylistShareTag = 1024;
    static constexpr long kPlaylistEditTag = 1025;
    static constexpr double kPlaylistTimeOutSeconds = 30;

    void fetchPhotoPlaylistsInRange(pf::Range range, long long ordered);
    void fetchPhotoPlaylistsPhotosForUrl(const std::string& url, pf::Range range);
    void fetchPhotoPlaylistsPhotosDetailsCustomForUrl(const std::string& url, pf::Range range);
    void fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range, long long ordered,
                                                long long byCriteria);
    /// `photos`: photo items or dictionaries, sent by their "url".
    void photoPlaylistCreateWithName(const std::string& name, const pf::Array& photos);
    void renamePhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, const std::string& newName);
    void deletePhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist);
    /// Drops the selected playlists of other owners that are not shared first.
    void deleteCustomPlaylistsForBatch(const VLBatchOperationPtr& batch);
    void grantShareAccess(unsigned long share, const std::shared_ptr<VLWebServicePlaylistItem>& playlist);
    void editPhotoPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, const pf::Array& photos);
    /// The playlist's file name: ".ppls" appended unless the name ends with it.
    static std::string photoPlaylistFileName(const std::string& name);
    /// A new name without a trailing ".ppls".
    static std::string photoPlaylistNameWithoutExtension(const std::string& name);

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

    static bool isPlaylistOperationTag(std::optional<long> tag);
    void startPlaylistCall(const char* method, VLWebServiceCall call, long tag, bool post, bool longTimeOut);
    void playlistOperationFinished(const VLWebServiceResponse& response, const VLDeviceReply& reply);
    void playlistOperationFailed(const VLWebServiceResponse& response, const VLDeviceReply& reply,
                                 const pf::ErrorPtr& error);
    void completeBatch(const pf::Value& counts, long status);

    std::shared_ptr<VLWebServiceTitledItem> detailedItem_;
    pf::Dictionary errorInfo_;
    /// The user info of a batch deletion (the batch, its dictionary, the creation time).
    pf::Dictionary playlistBatchInfo_;
};
