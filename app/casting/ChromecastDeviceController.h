#pragma once

// The application's one connection to Cast receivers: finds them, connects
// to the one the user picked, launches the application's own receiver
// application there, opens the media channel and the text channel of the
// application's namespace, loads media, controls playback, seeking and
// volume, and keeps a snapshot of the receiver's media status. The receiver's
// play queue is in ChromecastDeviceController+VLPlaylistAdditions.cpp. The
// streaming manager creates one and is its delegate. Main thread only.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/CastDeviceManager.h"
#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaStatus.h"
#include "platform/media/cast/CastQueueItem.h"
#include "platform/media/cast/CastTextChannel.h"

namespace pf {
class URL;
}

/// The receiver application's own namespace: it reports unplayable items there.
inline constexpr char kVLChromecastMessageNamespace[] = "urn:x-cast:testHalvornCast";
/// The setting naming the receiver application to launch.
inline constexpr char kUserDefaultsChromecastReceiverApplicationIDKey[] =
    "com.halvorn.pelloran.kUserDefaultsChromecastReceiverApplicationID";
/// What ships in the setting, and what is used while it is unset.
inline constexpr char kVLChromecastDefaultReceiverApplicationID[] = "00000000";
/// A load the kit refuses is asked again at once, up to this many attempts in all.
inline constexpr long kVLChromecastMaxLoadAttempts = 50;
/// What the queue's index reads and searches answer when they find nothing.
inline constexpr long kVLChromecastNotFoundIndex = std::numeric_limits<long>::max();
/// Receivers are told each image's size, the same for every image.
inline constexpr long kVLChromecastImageWidth = 200;
inline constexpr long kVLChromecastImageHeight = 100;

/// Every operation is optional: the controller calls only what is answered.
class ChromecastControllerDelegate {
public:
    virtual ~ChromecastControllerDelegate() = default;
    virtual void didDiscoverDeviceOnNetwork() {}
    virtual void didConnectToDevice(const pf::CastDevicePtr& device) { (void)device; }
    virtual void didDisconnect() {}
    virtual void didReceiveMediaStateChange() {}
};

class ChromecastDeviceController : public pf::Observable,
                                   public pf::CastDeviceScannerListener,
                                   public pf::CastDeviceManagerDelegate,
                                   public pf::CastMediaControlChannelDelegate,
                                   public pf::CastTextChannelDelegate,
                                   public std::enable_shared_from_this<ChromecastDeviceController> {
public:
    using Completion = std::function<void(bool success)>;
    using MediaInformations = std::vector<pf::CastMediaInformationPtr>;
    using QueueItems = std::vector<pf::CastQueueItemPtr>;

    /// A new controller with its scanner and an empty completion map.
    static std::shared_ptr<ChromecastDeviceController> create();
    ~ChromecastDeviceController() override;

    // ---- State
    const pf::CastDeviceScannerPtr& deviceScanner() const { return deviceScanner_; }
    pf::CastDevicePtr selectedDevice() const;
    const pf::CastDeviceManagerPtr& deviceManager() const { return deviceManager_; }
    const pf::CastMediaControlChannelPtr& mediaControlChannel() const { return mediaControlChannel_; }
    const pf::CastTextChannelPtr& messageChannel() const { return messageChannel_; }
    const std::map<long, Completion>& completionBlocks() const { return completionBlocks_; }
    double streamDuration() const { return streamDuration_; }
    double streamPosition() const { return streamPosition_; }
    long playerState() const { return playerState_; }
    long playerIdleReason() const { return playerIdleReason_; }
    const pf::CastMediaInformationPtr& mediaInformation() const { return mediaInformation_; }
    float deviceVolume() const { return deviceVolume_; }
    void setDeviceVolume(float volume);
    bool deviceMuted() const { return deviceMuted_; }
    std::shared_ptr<ChromecastControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ChromecastControllerDelegate>& delegate) { delegate_ = delegate; }

    // ---- Operations
    void performScan(bool start);
    void connectToDevice(const pf::CastDevicePtr& device);
    /// Leaves the receiver application, then disconnects; the end of the
    /// connection does the clean-up.
    void disconnectFromDevice();
    bool isConnected() const;
    bool isPlayingMedia() const;
    void updateStatsFromDevice();
    /// YES once the kit took the load (or, without a MIME type, when the item was skipped).
    bool loadMedia(const std::shared_ptr<pf::URL>& media, const std::shared_ptr<pf::URL>& thumbnailURL,
                   const std::optional<std::string>& title, const std::optional<std::string>& subtitle,
                   const std::optional<std::string>& mimeType, double startTime, bool autoPlay);
    void pauseCastMedia(bool pause);
    void stopCastMedia();
    void setPlaybackPercent(float fraction);
    void seekToTimeInterval(double seconds, long resumeState);
    double deviceVolumeValue() const;
    void setDeviceVolumeValue(double value);
    std::string getDeviceName() const;
    void displayToastNotificationWithMessage(const std::string& message);
    void showError(const pf::ErrorPtr& error);
    /// The setting, or the shipped identifier while it is unset.
    static std::string receiverApplicationID();

    // ---- The receiver queue (ChromecastDeviceController+VLPlaylistAdditions.cpp)
    pf::CastMediaStatusPtr mediaStatus() const;
    long currentItemIdx() const;
    long repeatMode() const;
    void setRepeatMode(long repeatMode, Completion completion);
    long numberOfQueueItems() const;
    pf::CastMediaInformationPtr mediaInformationForItemAtIndex(long index) const;
    bool isMediaItemCompatibleWithChromecast(const pf::CastQueueItemPtr& item) const;
    long firstCompatibleItemIndexFromArray(const QueueItems& items, long afterIndex) const;
    long nextCompatibleItemIndexAfterIndex(long index) const;
    long previousCompatibleIndexFromQueue() const;
    void playMediaItems(const MediaInformations& items, long currentIndex, Completion completion);
    void enqueueMediaItems(const MediaInformations& items, Completion completion);
    void jumpToQueueItemAtIndex(long index, Completion completion);
    void playNextQueueItemWithCompletion(Completion completion);
    void playPreviousQueueItemWithCompletion(Completion completion);
    void moveItemFromIndex(long fromIndex, long toIndex, Completion completion);
    void removeQueueItemWithAtIndex(long index, Completion completion);
    void removeQueueItemsWithCompletion(Completion completion);
    void handleIncompatibleItems();

    // ---- Observable: "mediaControlChannel", "mediaStatus" (its "mediaStatus"),
    // "currentItemIdx" and "repeatMode" (with "mediaStatus"), and the snapshot.
    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

    // ---- The kit's callbacks
    void deviceDidComeOnline(const pf::CastDevicePtr& device) override;
    void didConnect(const Manager& manager) override;
    void didFailToConnectWithError(const Manager& manager, const pf::ErrorPtr& error) override;
    void didConnectToCastApplication(const Manager& manager, const pf::CastApplicationMetadataPtr& metadata,
                                     const std::string& sessionID, bool launchedApplication) override;
    void didFailToConnectToApplicationWithError(const Manager& manager, const pf::ErrorPtr& error) override;
    void didDisconnectWithError(const Manager& manager, const pf::ErrorPtr& error) override;
    void didDisconnectFromApplicationWithError(const Manager& manager, const pf::ErrorPtr& error) override;
    void volumeDidChangeToLevel(const Manager& manager, float volumeLevel, bool isMuted) override;
    void didUpdateStatus(const Channel& channel) override;
    void didUpdateMetadata(const Channel& channel) override;
    void didCompleteLoadWithSessionID(const Channel& channel, long sessionID) override;
    void didFailToLoadMediaWithError(const Channel& channel, const pf::ErrorPtr& error) override;
    void requestDidCompleteWithID(const Channel& channel, long requestID) override;
    void didCancelRequestWithID(const Channel& channel, long requestID) override;
    void didReplaceRequestWithID(const Channel& channel, long requestID) override;
    void requestDidFailWithID(const Channel& channel, long requestID, const pf::ErrorPtr& error) override;
    void didConnect(const std::shared_ptr<pf::CastTextChannel>& channel) override;
    void didReceiveTextMessage(const std::shared_ptr<pf::CastTextChannel>& channel, const std::string& message,
                               const std::string& withNamespace) override;

private:
    ChromecastDeviceController();
    void setSelectedDevice(pf::CastDevicePtr device);
    void setMediaControlChannel(pf::CastMediaControlChannelPtr channel);
    /// The clean-up when the connection ends.
    void deviceDisconnected();
    bool isCurrent(const Manager& manager) const { return manager && manager == deviceManager_; }
    /// A channel of the connection in use (a dropped connection's say nothing more).
    bool isCurrent(const Channel& channel) const;
    void answerRequest(long requestID, bool success);
    /// Stores the completion under the request id, or answers NO at once for 0.
    void awaitRequest(long requestID, const Completion& completion);

    pf::CastDeviceScannerPtr deviceScanner_;
    mutable std::mutex selectedDeviceMutex_;
    pf::CastDevicePtr selectedDevice_;
    pf::CastDeviceManagerPtr deviceManager_;
    pf::CastMediaControlChannelPtr mediaControlChannel_;
    pf::CastTextChannelPtr messageChannel_;
    std::map<long, Completion> completionBlocks_;
    double streamDuration_ = 0;
    double streamPosition_ = 0;
    long playerState_ = 0;
    long playerIdleReason_ = 0;
    pf::CastMediaInformationPtr mediaInformation_;
    float deviceVolume_ = 0;
    bool deviceMuted_ = false;
    std::weak_ptr<ChromecastControllerDelegate> delegate_;
};

using ChromecastDeviceControllerPtr = std::shared_ptr<ChromecastDeviceController>;
