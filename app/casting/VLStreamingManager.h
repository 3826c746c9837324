#pragma once

// The application's one casting service. It finds TVs, renderers, players
// and Google Cast receivers, connects the one the user picks and casts the
// storage device's photos, songs and videos to it: the receiver is handed an
// address on the storage device and fetches the media itself. Google Cast
// receivers go through the Chromecast controller it owns; every other
// receiver through the casting library. Discovery and connection are in
// VLStreamingManager.cpp, casting in VLStreamingManager+Casting.cpp, control
// and position tracking in VLStreamingManager+Control.cpp and the receiver
// queue in VLStreamingManager+Queue.cpp.
// Main thread only; `sharedInstance` is safe from any thread.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/casting/ChromecastDeviceController.h"
#include "app/casting/VLStreamingMediaInfo.h"
#include "app/casting/VLStreamingManagerNeighbours.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"
#include "platform/media/casting/ConnectableDevice.h"
#include "platform/media/casting/DiscoveryManager.h"

namespace pf {
class NotificationToken;
class Timer;
class URL;
}  // namespace pf
class VLBaseItem;
class VLMomentsDateItem;
class VLVideoItem;

/// Play states of either kind of receiver.
enum VLStreamingPlayState : long {
    VLStreamingPlayStateUnknown = 0,
    VLStreamingPlayStateIdle = 1,
    VLStreamingPlayStatePlaying = 2,
    VLStreamingPlayStatePaused = 3,
    VLStreamingPlayStateBuffering = 4,
    VLStreamingPlayStateFinished = 5,
};

/// The kinds of media with a retry counter of their own.
enum class VLCastMediaKind { Photo = 0, Song = 1, Video = 2 };

/// A failed cast is tried again this many times, once a second.
inline constexpr long kVLStreamingMaxCastRetries = 5;
/// The domain of the manager's own errors (code 1: nothing is being cast).
inline constexpr char kVLStreamingErrorDomain[] = "VLStreamingErrorDomain";
inline constexpr double kVLStreamingCastRetryInterval = 1.0;
/// The name of a placeholder device that is never offered.
inline constexpr char kVLStreamingHiddenDeviceName[] = "Nearby Device";
/// A receiver other than a Google Cast one is asked for its position at most this often.
inline constexpr double kVLStreamingPositionRefreshInterval = 5.0;
/// Fast-forward and rewind on a Google Cast receiver move by this part of the duration.
inline constexpr double kVLStreamingSkipFraction = 0.02;
/// `currentItemIdx` without a Google Cast receiver.
inline constexpr std::int64_t kVLStreamingNoQueueIndex = std::numeric_limits<std::int64_t>::max();
/// The keys of a queue item's information.
inline constexpr char kVLQueueItemInfoTitle[] = "title";
inline constexpr char kVLQueueItemInfoSubtitle[] = "subtitle";
inline constexpr char kVLQueueItemInfoType[] = "type";
inline constexpr char kVLQueueItemInfoThumbnail[] = "thumbnail";

class VLStreamingManager : public pf::Observable,
                           public ChromecastControllerDelegate,
                           public pf::DiscoveryManagerDelegate,
                           public pf::ConnectableDeviceDelegate,
                           public std::enable_shared_from_this<VLStreamingManager> {
public:
    static std::shared_ptr<VLStreamingManager> sharedInstance();
    /// A manager of its own over the shared discovery manager (tests).
    static std::shared_ptr<VLStreamingManager> create(std::shared_ptr<VLStreamingManagerNeighbours> neighbours);
    ~VLStreamingManager() override;

    // ---- Discovery and connection (VLStreamingManager.cpp)
    void startDiscovery();
    void stopDiscovery();
    std::vector<pf::ConnectableDevicePtr> availableDevices() const;
    bool shoudDisplayStreamingButton() const;
    void connectToDevice(const pf::ConnectableDevicePtr& device);
    void disconnectFromDevice();
    bool isConnected() const;
    std::optional<std::string> getConnectedDeviceName() const;
    void displayDisconnectedToastNotification();
    /// The casting toast (title "Cast") with the message, as the disconnection's.
    void displayCastToastWithMessage(const std::string& message);

    // ---- Casting (VLStreamingManager+Casting.cpp)
    void streamPhoto(const std::shared_ptr<VLBaseItem>& photo);
    void streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo);
    void streamSong(const std::optional<pf::Dictionary>& song, double startTime);
    void streamVideo(const std::shared_ptr<VLVideoItem>& video);
    /// The address the receiver fetches for a device-relative path.
    std::shared_ptr<pf::URL> URLForCastingMedia(const std::string& relativePath) const;
    /// The retry counter of a kind, shared by every manager of the process.
    static long castRetryCount(VLCastMediaKind kind);
    static void resetCastRetryCounts();

    // ---- Control and position (VLStreamingManager+Control.cpp)
    using SeekSuccess = std::function<void()>;
    using SeekFailure = std::function<void(const pf::ErrorPtr&)>;
    using ValueSuccess = std::function<void(double)>;
    using ValueFailure = std::function<void(const pf::ErrorPtr&)>;
    bool hasVolumeControllingCapabilities() const;
    bool hasSeekControllingCapabilities() const;
    bool hasFastForwardCapabilities() const;
    bool hasRewindCapabilities() const;
    bool hasGetPlayStateCapabilities() const;
    bool hasGetPositionCapabilities() const;
    bool hasGetDurationCapabilities() const;
    double deviceVolumeValue() const;
    void setDeviceVolumeValue(double value);
    /// YES pauses, NO resumes.
    void pauseCastMedia(bool pause);
    void stopCastMedia();
    /// `fraction` of the duration, 0 to 1.
    void seekToPosition(double fraction);
    void seekToPosition(double fraction, SeekSuccess success, SeekFailure failure);
    void fastForward();
    void rewind();
    /// Seconds; on a TV an estimate, refreshed from it at most every 5 s.
    double streamPosition();
    double streamDuration();
    long playState() const;
    void syncStreamPositionWithSuccess(ValueSuccess success, ValueFailure failure);
    void syncStreamDurationWithSuccess(ValueSuccess success, ValueFailure failure);
    void syncStreamInfo();
    VLStreamingMediaInfoPtr getStreamingMediaInfo() const;
    bool isPlayingMedia() const;
    bool isStreamingContent() const;
    // The derived observable properties.
    double mediaStreamDuration() const;
    double mediaStreamPosition() const;

    // ---- The receiver queue (VLStreamingManager+Queue.cpp)
    using Completion = std::function<void(bool success)>;
    using QueueSuccess = std::function<void()>;
    using QueueFailure = std::function<void(const pf::ErrorPtr&)>;
    using Items = std::vector<std::shared_ptr<VLBaseItem>>;
    bool hasQueueCapabilities() const;
    bool hasQueueInfoCapabilities() const;
    void playItems(const Items& items, unsigned long long currentIndex, QueueSuccess success, QueueFailure failure);
    void enqueueItems(const Items& items, QueueSuccess success, QueueFailure failure);
    void playNextQueueItemWithCompletion(Completion completion);
    void playPreviousQueueItemWithCompletion(Completion completion);
    void playQueueItemAtIndex(std::int64_t index, Completion completion);
    void queueMoveItemFromIndex(std::int64_t fromIndex, std::int64_t toIndex, Completion completion);
    void queueRemoveItemAtIndex(std::int64_t index, Completion completion);
    void queueRemoveItemsWithSuccess(QueueSuccess success, QueueFailure failure);
    void setRepeatMode(unsigned long long mode, Completion completion);
    unsigned long long repeatMode() const;
    std::int64_t currentItemIdx() const;
    unsigned long long queueItemsCount() const;
    /// "title", "subtitle", "type" and "thumbnail", each only with a value; nullopt without the item.
    std::optional<pf::Dictionary> queueItemInfoForIndex(std::int64_t index) const;
    /// The Cast description of a song or a video; null for any other item.
    pf::CastMediaInformationPtr castMediaInformationForItem(const std::shared_ptr<VLBaseItem>& item) const;

    // ---- Observing
    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

    // ---- State
    const ChromecastDeviceControllerPtr& chromecastDeviceController() const { return chromecast_; }
    const pf::ConnectableDevicePtr& LGDevice() const { return lgDevice_; }
    const pf::LaunchSessionPtr& launchSession() const { return launchSession_; }
    const pf::MediaControlPtr& mediaControl() const { return mediaControl_; }
    double LGDeviceVolumeValue() const { return volume_; }
    double LGDeviceStreamPosition() const { return position_; }
    double LGDeviceDuration() const { return duration_; }
    long LGDevicePlayState() const { return playState_; }
    const VLStreamingMediaInfoPtr& streamingMediaInfo() const { return streamingMediaInfo_; }
    const std::optional<std::string>& mediaStreamTitle() const { return mediaStreamTitle_; }
    const std::optional<std::string>& mediaStreamSubtitle() const { return mediaStreamSubtitle_; }
    const std::optional<std::string>& mediaStreamMimeType() const { return mediaStreamMimeType_; }
    const std::shared_ptr<pf::URL>& mediaStreamThumbnailURL() const { return mediaStreamThumbnailURL_; }
    const std::optional<std::string>& externalZRVIP() const { return externalZRVIP_; }
    std::shared_ptr<pf::Timer> retryTimer() const { return retryTimer_.lock(); }
    unsigned long long maxQueueLength() const { return maxQueueLength_; }
    bool hasLastRealUpdateDate() const { return lastRealUpdateDate_.has_value(); }
    bool hasLastEstimatedUpdateDate() const { return lastEstimatedUpdateDate_.has_value(); }

    // ---- The Chromecast controller's delegate
    void didDisconnect() override;
    void didReceiveMediaStateChange() override;

    // ---- The discovery manager's delegate
    void discoveryManagerDidFindDevice(const pf::ConnectableDevicePtr& device) override;
    void discoveryManagerDidLoseDevice(const pf::ConnectableDevicePtr& device) override;
    void discoveryManagerDidUpdateDevice(const pf::ConnectableDevicePtr& device) override;
    void discoveryManagerDidFailWithError(const pf::ErrorPtr& error) override;

    // ---- The connected device's delegate
    void connectableDeviceReady(const pf::ConnectableDevicePtr& device) override;
    void connectableDeviceDisconnected(const pf::ConnectableDevicePtr& device, const pf::ErrorPtr& error) override;

private:
    explicit VLStreamingManager(std::shared_ptr<VLStreamingManagerNeighbours> neighbours);
    void setUp();
    void postDeviceListChanged();
    void networkInformationArrived(const pf::Dictionary* info);
    /// The clean-up of a device's disconnection.
    void deviceDisconnected(const pf::ConnectableDevicePtr& device);
    void setMediaControl(pf::MediaControlPtr control);
    void clearMediaStreamDescription();
    // Setters that tell observers (only of a change).
    void setLGDeviceVolumeValue(double value);
    void setLGDeviceStreamPosition(double value);
    void setLGDeviceDuration(double value);
    void setLGDevicePlayState(long value);
    void setMediaStreamTitle(std::optional<std::string> value);
    void setMediaStreamSubtitle(std::optional<std::string> value);
    void setMediaStreamMimeType(std::optional<std::string> value);
    void setMediaStreamThumbnailURL(std::shared_ptr<pf::URL> value);
    void mediaInfoReported(const pf::Dictionary& info);
    void playStateReported(long state);
    void postPlayState(long state, const pf::ObjectPtr& object);
    void forgetUpdateDates();
    bool hasCapability(const char* name) const;
    void startQueue(const Items& items, unsigned long long currentIndex, QueueSuccess success, QueueFailure failure);
    std::vector<pf::CastMediaInformationPtr> castMediaInformationsForItems(const Items& items) const;

    // Casting to a device of the casting library.
    void prepareCast(bool resetPosition, double position);
    void castPhotoToDevice(const std::shared_ptr<VLBaseItem>& photo);
    void castSongToDevice(const pf::Dictionary& song, double startTime);
    void castVideoToDevice(const std::shared_ptr<VLVideoItem>& video);
    void castSucceeded(VLCastMediaKind kind, const pf::LaunchSessionPtr& session, const pf::MediaControlPtr& control,
                       const pf::MediaInfoPtr& media, std::shared_ptr<pf::URL> thumbnail);
    /// YES when a retry was scheduled.
    void castFailed(VLCastMediaKind kind, std::function<void()> again);
    /// Runs `cast` at once, or after closing what a Netcast TV shows.
    void castToDevice(const std::function<void()>& cast);
    void castPhoto(const std::shared_ptr<VLBaseItem>& photo);
    void sendCastAnalytics(const std::string& chromecastScreen, const std::string& deviceScreenFormat,
                           const std::string& chromecastLine, const std::string& deviceLine);
    std::string mimeTypeFor(const std::string& path) const;

    std::shared_ptr<VLStreamingManagerNeighbours> neighbours_;
    pf::DiscoveryManagerPtr discoveryManager_;
    ChromecastDeviceControllerPtr chromecast_;
    pf::ConnectableDevicePtr lgDevice_;
    /// Asked to connect, not ready yet.
    pf::ConnectableDevicePtr connectingDevice_;
    pf::LaunchSessionPtr launchSession_;
    pf::MediaControlPtr mediaControl_;
    pf::ServiceSubscriptionPtr playStateSubscriber_;
    pf::ServiceSubscriptionPtr mediaInfoSubscriber_;
    pf::ServiceSubscriptionPtr volumeSubscriber_;
    double volume_ = 0;
    double position_ = 0;
    double duration_ = 0;
    long playState_ = VLStreamingPlayStateUnknown;
    std::optional<double> lastRealUpdateDate_;
    std::optional<double> lastEstimatedUpdateDate_;
    VLStreamingMediaInfoPtr streamingMediaInfo_;
    std::optional<std::string> mediaStreamTitle_;
    std::optional<std::string> mediaStreamSubtitle_;
    std::optional<std::string> mediaStreamMimeType_;
    std::shared_ptr<pf::URL> mediaStreamThumbnailURL_;
    std::optional<std::string> externalZRVIP_;
    std::weak_ptr<pf::Timer> retryTimer_;
    unsigned long long maxQueueLength_ = 0;
    std::shared_ptr<pf::NotificationToken> networkInfoToken_;
};

using VLStreamingManagerPtr = std::shared_ptr<VLStreamingManager>;
