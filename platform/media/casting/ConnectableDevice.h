#pragma once

// A TV, renderer or player found by the discovery manager, and the controls
// it offers once connected: its media player (show an image, play a medium,
// close what was started), the control of the medium it plays and its volume.
// Every answer and every event arrives on the main run loop, possibly after
// later calls; a device may never report ready. Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/media/casting/MediaInfo.h"

namespace pf {

// Capability names.
inline constexpr char kMediaPlayerDisplayImage[] = "MediaPlayer.Display.Image";
inline constexpr char kMediaPlayerPlayVideo[] = "MediaPlayer.Play.Video";
inline constexpr char kMediaPlayerPlayAudio[] = "MediaPlayer.Play.Audio";
inline constexpr char kMediaPlayerClose[] = "MediaPlayer.Close";
inline constexpr char kMediaControlPlay[] = "MediaControl.Play";
inline constexpr char kMediaControlPause[] = "MediaControl.Pause";
inline constexpr char kMediaControlStop[] = "MediaControl.Stop";
inline constexpr char kMediaControlSeek[] = "MediaControl.Seek";
inline constexpr char kMediaControlFastForward[] = "MediaControl.FastForward";
inline constexpr char kMediaControlRewind[] = "MediaControl.Rewind";
inline constexpr char kMediaControlPlayState[] = "MediaControl.PlayState";
inline constexpr char kMediaControlPlayStateSubscribe[] = "MediaControl.PlayState.Subscribe";
inline constexpr char kMediaControlPosition[] = "MediaControl.Position";
inline constexpr char kMediaControlDuration[] = "MediaControl.Duration";
inline constexpr char kMediaControlMetadataSubscribe[] = "MediaControl.MetaData.Subscribe";
inline constexpr char kVolumeControlSet[] = "VolumeControl.Set";
inline constexpr char kVolumeControlGet[] = "VolumeControl.Get";
inline constexpr char kVolumeControlSubscribe[] = "VolumeControl.Subscribe";

/// The play states a media control reports.
enum class MediaControlPlayState : long { Unknown = 0, Idle = 1, Playing = 2, Paused = 3, Buffering = 4, Finished = 5 };

inline constexpr char kConnectSDKErrorDomain[] = "pf.casting";

class ConnectableDevice;
class MediaControl;

/// What was started on a device; closing it ends that medium.
class LaunchSession : public Object {
public:
    enum class Type { Media, Image };
    LaunchSession(std::string sessionID, Type type) : sessionID_(std::move(sessionID)), type_(type) {}
    const std::string& sessionID() const { return sessionID_; }
    Type sessionType() const { return type_; }

private:
    std::string sessionID_;
    Type type_;
};
using LaunchSessionPtr = std::shared_ptr<LaunchSession>;

/// A subscription; it ends when unsubscribed or when the last holder lets go.
class ServiceSubscription : public Object {
public:
    explicit ServiceSubscription(std::function<void()> onUnsubscribe) : onUnsubscribe_(std::move(onUnsubscribe)) {}
    ~ServiceSubscription() override { unsubscribe(); }
    void unsubscribe() {
        auto f = std::move(onUnsubscribe_);
        onUnsubscribe_ = nullptr;
        if (f) f();
    }

private:
    std::function<void()> onUnsubscribe_;
};
using ServiceSubscriptionPtr = std::shared_ptr<ServiceSubscription>;

using SuccessBlock = std::function<void()>;
using FailureBlock = std::function<void(const ErrorPtr&)>;
using LaunchBlock = std::function<void(const LaunchSessionPtr&, const std::shared_ptr<MediaControl>&)>;

class MediaControl : public Object {
public:
    virtual void play(SuccessBlock ok, FailureBlock fail) = 0;
    virtual void pause(SuccessBlock ok, FailureBlock fail) = 0;
    virtual void stop(SuccessBlock ok, FailureBlock fail) = 0;
    virtual void seek(double seconds, SuccessBlock ok, FailureBlock fail) = 0;
    virtual void fastForward(SuccessBlock ok, FailureBlock fail) = 0;
    virtual void rewind(SuccessBlock ok, FailureBlock fail) = 0;
    virtual void getPosition(std::function<void(double)> ok, FailureBlock fail) = 0;
    virtual void getDuration(std::function<void(double)> ok, FailureBlock fail) = 0;
    virtual bool offersPlayStateSubscription() const = 0;
    virtual bool offersMediaInfoSubscription() const { return false; }
    /// Every description of the medium it reports ("title", "subtitle",
    /// "iconURL", each optional) until the subscription ends; null when it
    /// offers none.
    virtual ServiceSubscriptionPtr subscribeMediaInfo(std::function<void(const Dictionary&)> ok, FailureBlock fail) {
        (void)ok;
        (void)fail;
        return nullptr;
    }
    /// Every report of a play state until the subscription ends.
    virtual ServiceSubscriptionPtr subscribePlayState(std::function<void(MediaControlPlayState)> ok,
                                                      FailureBlock fail) = 0;
};
using MediaControlPtr = std::shared_ptr<MediaControl>;

class MediaPlayer : public Object {
public:
    virtual void displayImage(const MediaInfoPtr& media, LaunchBlock ok, FailureBlock fail) = 0;
    virtual void playMedia(const MediaInfoPtr& media, bool shouldLoop, LaunchBlock ok, FailureBlock fail) = 0;
    virtual void closeMedia(const LaunchSessionPtr& session, SuccessBlock ok, FailureBlock fail) = 0;
};
using MediaPlayerPtr = std::shared_ptr<MediaPlayer>;

class VolumeControl : public Object {
public:
    virtual void setVolume(double volume, SuccessBlock ok, FailureBlock fail) = 0;
    virtual void getVolume(std::function<void(double)> ok, FailureBlock fail) = 0;
    /// Every report of the volume (0 to 1) until the subscription ends.
    virtual ServiceSubscriptionPtr subscribeVolume(std::function<void(double)> ok, FailureBlock fail) = 0;
};
using VolumeControlPtr = std::shared_ptr<VolumeControl>;

class ConnectableDeviceDelegate {
public:
    virtual ~ConnectableDeviceDelegate() = default;
    virtual void connectableDeviceReady(const std::shared_ptr<ConnectableDevice>& device) = 0;
    /// `error` is null for a disconnection that was asked for.
    virtual void connectableDeviceDisconnected(const std::shared_ptr<ConnectableDevice>& device,
                                               const ErrorPtr& error) = 0;
};

class ConnectableDevice : public Object, public std::enable_shared_from_this<ConnectableDevice> {
public:
    /// Unique among the devices of one discovery manager.
    virtual std::string deviceID() const = 0;
    virtual std::string friendlyName() const = 0;
    virtual std::string modelName() const = 0;
    /// The names of the services it was found through, joined by ", ".
    virtual std::string connectedServiceNames() const = 0;
    virtual std::set<std::string> capabilities() const = 0;
    bool hasCapability(const std::string& name) const { return capabilities().count(name) > 0; }
    bool hasCapabilities(const std::vector<std::string>& names) const;

    virtual void connect() = 0;
    /// Ends the connection; the delegate hears of it (without an error).
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    virtual MediaPlayerPtr mediaPlayer() = 0;
    virtual VolumeControlPtr volumeControl() = 0;

    std::shared_ptr<ConnectableDeviceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ConnectableDeviceDelegate>& delegate) { delegate_ = delegate; }

    std::string description() const override;

protected:
    /// Tell the delegate, from the main run loop.
    void notifyReady();
    void notifyDisconnected(const ErrorPtr& error);

private:
    std::weak_ptr<ConnectableDeviceDelegate> delegate_;
};
using ConnectableDevicePtr = std::shared_ptr<ConnectableDevice>;

}  // namespace pf
