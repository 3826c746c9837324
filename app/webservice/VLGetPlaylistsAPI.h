#pragma once

// The device's music playlists (".m3u" files): pages of them, and creating,
// editing, renaming, deleting (one or a selected batch) and sharing one.
// Every change carries this phone's owner identifier; a batch deletion drops
// the selected playlists of other owners that are not shared before anything
// is sent. The songs of one playlist come from VLGetPlaylistContentsAPI.

#include <functional>
#include <memory>
#include <string>

#include "app/core/VLBatchOperation.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceOperationItems.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Range.h"

class VLGetPlaylistsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kListingFinished[] = "playlistListingAPIFinished:allPlaylistCount:";
    static constexpr char kListingFailed[] = "playlistListingAPIFailedWithError:";
    static constexpr char kEditFinished[] = "editMusicPlaylistListingAPIFinished";
    static constexpr char kEditFailed[] = "editMusicPlaylistListingAPIFailedWithError:";

    virtual void playlistListingAPIFinished(const pf::Array& items, const pf::Value& count) {
        (void)items, (void)count;
    }
    /// The final failure of a page or of a batch deletion.
    virtual void playlistListingAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    /// A change succeeded (create, edit, delete, rename, share, batch deletion).
    virtual void editMusicPlaylistListingAPIFinished() {}
    virtual void editMusicPlaylistListingAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetPlaylistsAPI : public VLBaseWebServiceAPI {
public:
    static constexpr long kListTag = 1042;
    static constexpr long kOwnListTag = 1043;
    static constexpr long kCreateTag = 1044;
    static constexpr long kEditTag = 1045;
    static constexpr long kDeleteBatchTag = 1046;
    static constexpr long kDeleteTag = 1047;
    static constexpr long kRenameTag = 1048;
    static constexpr long kShareTag = 1049;
    static constexpr double kChangeTimeOutSeconds = 30;

    static std::shared_ptr<VLGetPlaylistsAPI> create();

    pf::Range range() const { return range_; }
    const std::string& searchKey() const { return searchKey_; }

    void fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long long ordered);
    void fetchPlaylistsInRange(pf::Range range, long long ordered);
    /// The first 60, ascending.
    void fetchPlaylistListing();
    /// A page of the phone user's own playlists; its reply goes nowhere.
    void fetchCustomPlaylistsInRange(pf::Range range, long long ordered);
    /// `songs`: song items or dictionaries, sent by their "url".
    void createCustomPlaylistWithName(const std::string& name, const pf::Array& songs);
    void editCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, const pf::Array& songs);
    void deleteCustomPlaylistsForBatch(const VLBatchOperationPtr& batch);
    void deleteCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist);
    void renameCustomPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, const std::string& newName);
    void grantShareAccess(unsigned long share, const std::shared_ptr<VLWebServicePlaylistItem>& playlist);

    /// The playlist's file name: ".m3u" appended unless the name ends with it.
    static std::string playlistFileName(const std::string& name);
    /// A new name without its trailing ".m3u" suffixes.
    static std::string nameWithoutExtension(const std::string& name);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetPlaylistsAPI() = default;

private:
    void startChange(const char* method, VLWebServiceCall call, long tag, bool post, bool longTimeOut);

    pf::Range range_{0, 0};
    std::string searchKey_;
    /// The user info of a batch deletion (the batch, its dictionary, the creation time).
    pf::Dictionary batchInfo_;
};

/// The songs of one music playlist, a page at a time, without the songs the device marks deleted.
class VLGetPlaylistContentsAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kFinished[] = "playlistSongsListingAPIFinished:allCount:";
    static constexpr char kFailed[] = "playlistSongsListingAPIFailedWithError:";

    virtual void playlistSongsListingAPIFinished(const pf::Array& songs, const pf::Value& total) {
        (void)songs, (void)total;
    }
    virtual void playlistSongsListingAPIFailedWithError(const pf::ErrorPtr& error) { (void)error; }
};

class VLGetPlaylistContentsAPI : public VLBaseWebServiceAPI {
public:
    using FinishedSelector = std::function<void(const pf::Array& songs, const pf::Value& total)>;
    using FailedSelector = std::function<void()>;

    static std::shared_ptr<VLGetPlaylistContentsAPI> create();

    const std::shared_ptr<VLWebServicePlaylistItem>& item() const { return item_; }
    pf::Range range() const { return range_; }
    /// Callbacks of the caller's choosing, made instead of the delegate's.
    void setFinishedSelector(FinishedSelector s) { finishedSelector_ = std::move(s); }
    void setFailedSelector(FailedSelector s) { failedSelector_ = std::move(s); }

    /// Without order parameters (mode and criterion 1 recorded).
    void fetchSongsOfPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, pf::Range range);
    void fetchSongsOfPlaylist(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, pf::Range range,
                              long long ordered, long long orderCriteria);

    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;

protected:
    VLGetPlaylistContentsAPI() = default;

private:
    void start(const std::shared_ptr<VLWebServicePlaylistItem>& playlist, pf::Range range, bool withOrder);
    void reportFailure(const pf::ErrorPtr& error);

    std::shared_ptr<VLWebServicePlaylistItem> item_;
    pf::Range range_{0, 0};
    FinishedSelector finishedSelector_;
    FailedSelector failedSelector_;
};

namespace vlplaylists {
/// The "url" of song or photo items (or dictionaries), in order.
pf::Array urlsOf(const pf::Array& entries);
/// The device paths of playlist items (or of dictionaries' "url"), in order.
pf::Array pathsOf(const pf::Array& entries);
/// Removes from the batch the selected playlists of other owners that are not
/// shared; shows the alert with their number when there are any. False when
/// nothing is left to send.
bool dropUndeletablePlaylists(const VLBatchOperationPtr& batch);
/// The batch activity: its dictionary (or the request's "itemDictionary"), the
/// request's creation time, the completion time.
void recordBatchActivity(const pf::Dictionary& requestInfo, long status);
}  // namespace vlplaylists
