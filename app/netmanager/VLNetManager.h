#pragma once

// The request facade: one live request object per operation family, the
// ping and wake-up ping of the keep-alive (whose delegate is the connection
// manager), the group cancels, and the state the transfer parts keep here.
// Main thread only, except creation, which is locked.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {
class OperationQueue;
}
class VLPingAPI;
class VLWakeUpPingUtility;
class VLGetAlbumsAPI;
class VLGetArtistsAPI;
class VLGetDocumentsAPI;
class VLGetSongsAPI;
class VLGetVideosAPI;

/// The local download-and-play proxy, as the facade sees it.
class VLMovieProxy {
public:
    virtual ~VLMovieProxy() = default;
    /// A video streams through it.
    virtual bool isWorking() const = 0;
    virtual void prepareForBackgroundAndWaitUntilDone(bool wait) { (void)wait; }
};

class VLNetManager : public pf::Object,
                     public std::enable_shared_from_this<VLNetManager>,
                     public virtual VLWebServiceDelegate,
                     public VLWebServiceNetManager,
                     public VLNetworkManagerState {
public:
    /// The operation families, one live request object each.
    enum class Family {
        ping,
        wakeUpPing,
        search,
        pelloranContents,
        getVideos,
        getMusic,
        getSongs,
        getArtists,
        getDetailedArtist,
        getAlbums,
        getDetailedAlbum,
        getGenres,
        getDetailedGenre,
        getPlaylists,
        getDetailedPlaylist,
        getPlaylistContents,
        getPhotos,
        getDocuments,
        getFolderContents,
        getPartitions,
        fileOperation,
        clientMode,
        clientModeScanner,
        clientModeIsAP,
        bounceWirelessClient,
        getHostname,
        miniDLNAStatus,
        getMiniDLNAStatus,
        sambaStatus,
        getSambaStatus,
        econoModeStatus,
        setConcurrentMode,
        cloudStatus,
        cloudAuth,
        cloudDisable,
        cloudGetSyncFolders,
        cloudSetSyncFolder,
        cloudSyncStartStop,
        cloudSyncStatus,
        cloudGetRootFolders,
        advancedScreen,
        databaseRebuild,
        getFirmwareLog,
    };
    static constexpr int kFamilyCount = static_cast<int>(Family::getFirmwareLog) + 1;

    /// The one instance; `sharedInstance` called while it is being set up returns it.
    static std::shared_ptr<VLNetManager> sharedInstance();
    /// Tests: forget the instance so the next call makes a new one.
    static void resetSharedInstance();
    /// Runs during set-up, after the instance is stored (tests: re-entrant creation).
    static void setCreationHook(std::function<void()> hook);

    // The families' slots.
    std::shared_ptr<VLBaseWebServiceAPI> api(Family family) const;
    void setAPI(Family family, std::shared_ptr<VLBaseWebServiceAPI> api);
    std::shared_ptr<VLPingAPI> pingAPI() const;
    std::shared_ptr<VLWakeUpPingUtility> wakeUpPingUtility() const;
    /// Detaches (delegate none) and drops the family's object.
    void detachAndDrop(Family family);

    // Cancels.
    /// The plain cancel of a family: delegate none, cancel, slot emptied.
    void cancelFamily(Family family);
    void cancelGetVideos() { cancelFamily(Family::getVideos); }
    void cancelGetPhotos() { cancelFamily(Family::getPhotos); }
    void cancelDocuments() { cancelFamily(Family::getDocuments); }
    void cancelGetFolderContents() { cancelFamily(Family::getFolderContents); }
    void cancelGetDetailedGenre() { cancelFamily(Family::getDetailedGenre); }
    void cancelGetDetailedPlaylists() { cancelFamily(Family::getDetailedPlaylist); }
    void cancelVideoRequestForContentType(unsigned long long contentType);
    void cancelPhotoRequestForContentType(unsigned long long contentType);
    void cancelDocumentForContentType(unsigned long long contentType);
    void cancelFolderContentsForFolder(const std::optional<std::string>& folder);
    void cancelAllButPing();
    /// The families `cancelAllButPing` cancels.
    static bool isCancelledByCancelAllButPing(Family family);
    void stopNetworkActivity();
    void cancelCacheOperations();
    void cancelPing();
    void cancelWakeUpPing();

    // Keep-alive.
    void ping() { pingAsync(true); }
    void pingAsync(bool async);
    void wakeUpPing() { wakeUpPingAsync(true); }
    void wakeUpPingAsync(bool async);
    /// Schedules "ping" or "wakeUpPing" on this manager after a delay.
    void performAfterDelay(const std::string& selector, double delay);
    /// How many delayed calls of the selector are still to come.
    std::size_t pendingDelayedCalls(const std::string& selector) const;

    // Other operations.
    /// The download-and-play proxy; made by `factory` when asked to create one.
    std::shared_ptr<VLMovieProxy> getProxyManagerOrCreate(bool create);
    std::shared_ptr<VLMovieProxy> movieProxyManager() const { return movieProxyManager_; }
    static void setProxyManagerFactory(std::function<std::shared_ptr<VLMovieProxy>()> factory);
    /// Device stage 0..3 gives 1..4; anything else 0.
    static long getProcessingStatus(long status);
    /// The running object of the albums, artists, documents, songs and videos
    /// families when there is one (else a new one stored there); a new one for
    /// other request classes; none for a class that is no request class.
    template <class T>
    std::shared_ptr<VLBaseWebServiceAPI> instantiateIfNeededAPIForClass() {
        if constexpr (!std::is_base_of_v<VLBaseWebServiceAPI, T>) {
            return nullptr;
        } else {
            std::shared_ptr<VLBaseWebServiceAPI> made = T::create();
            return keepIfNeeded(made, familyOfKeptClass<T>());
        }
    }

    // State the transfer parts keep here.
    std::string lastOperation() const override { return lastOperation_; }
    void setLastOperation(const std::string& operation) override { lastOperation_ = operation; }
    long numberOfRetries() const override { return numberOfRetries_; }
    void setNumberOfRetries(long count) override { numberOfRetries_ = count; }
    void isNetworkAccessPoint() override;
    void getConnectedNetwork() override;
    void cancelAllAutoUploads() override;

    bool shouldRestoreDownload = false;
    bool manualUploadFailedDueToNetworkUnreachable = false;
    bool autoUploadInBackgroundCanceledForWAN = false;
    bool autoUploadCanceledByLowDiskSpace = false;
    bool isUploading = false;
    long numberOfFailedUploads = 0;
    std::vector<std::string> pathForCurrentFolderOnZRV;
    std::shared_ptr<pf::OperationQueue> picturesQueue;
    std::shared_ptr<pf::OperationQueue> autouploadFileCreationOperationQueue;
    std::shared_ptr<pf::OperationQueue> itemQueue;
    std::shared_ptr<pf::OperationQueue> cacheFileOperationQueue;
    /// Taken only by the download part off the main thread.
    std::mutex lock;

    /// Makes the network-manager seams the request classes read answer from this instance.
    void installServices();

    explicit VLNetManager(int);
    ~VLNetManager() override;

private:
    void init();
    template <class T>
    static std::optional<Family> familyOfKeptClass() {
        if constexpr (std::is_same_v<T, VLGetAlbumsAPI>) return Family::getAlbums;
        if constexpr (std::is_same_v<T, VLGetArtistsAPI>) return Family::getArtists;
        if constexpr (std::is_same_v<T, VLGetDocumentsAPI>) return Family::getDocuments;
        if constexpr (std::is_same_v<T, VLGetSongsAPI>) return Family::getSongs;
        if constexpr (std::is_same_v<T, VLGetVideosAPI>) return Family::getVideos;
        return std::nullopt;
    }
    std::shared_ptr<VLBaseWebServiceAPI> keepIfNeeded(const std::shared_ptr<VLBaseWebServiceAPI>& made,
                                                      std::optional<Family> family);
    void cancelDelayed(const std::string& selector);

    std::shared_ptr<VLBaseWebServiceAPI> families_[kFamilyCount];
    std::shared_ptr<VLMovieProxy> movieProxyManager_;
    std::string lastOperation_;
    long numberOfRetries_ = 0;
    std::map<std::string, std::set<long>> pending_;
    long nextDelayedCall_ = 0;
};
