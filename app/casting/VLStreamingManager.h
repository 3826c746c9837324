#pragma once

// The application's one casting service. It finds TVs, renderers, players
// and Google Cast receivers, connects the one the user picks and casts the
// storage device's photos, songs and videos to it: the receiver is handed an
// address on the storage device and fetches the media itself. Google Cast
// receivers go through the Chromecast controller it owns; every other
// receiver through the casting library. Discovery and connection are in
// VLStreamingManager.cpp, casting in VLStreamingManager+Casting.cpp.
// Main thread only; `sharedInstance` is safe from any thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/casting/ChromecastDeviceController.h"
#include "app/casting/VLStreamingMediaInfo.h"
#include "app/casting/VLStreamingManagerNeighbours.h"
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
inline constexpr double kVLStreamingCastRetryInterval = 1.0;
/// The name of a placeholder device that is never offered.
inline constexpr char kVLStreamingHiddenDeviceName[] = "Nearby Device";

class VLStreamingManager : public ChromecastControllerDelegate,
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

    // ---- State
    const ChromecastDeviceControllerPtr& chromecastDeviceController() const { return chromecast_; }
    const pf::ConnectableDevicePtr& LGDevice() const { return lgDevice_; }
    const pf::LaunchSessionPtr& launchSession() const { return launchSession_; }
    const pf::MediaControlPtr& mediaControl() const { return mediaControl_; }
    double LGDeviceVolumeValue() const { return volume_; }
    double LGDeviceStreamPosition() const { return position_; }
    double LGDeviceDuration() const { return duration_; }
    long playState() const { return playState_; }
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
    void didReceiveMediaStateChange() override {}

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
