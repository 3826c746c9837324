/*
 * Controls and observes what is being cast, answering from a connected Chromecast first and
 * otherwise from the casting library's device. For that device the manager keeps its own copy of
 * volume, position, duration, play state and description, filled by subscriptions of the media
 * control, by answers to single requests and by its own commands. The setters store through
 * setValue, so observers of the keys hear of changes; play state changes are also posted as
 * notifications. setMediaControl has to run before the device can be paused, sought or asked for
 * its position. Callbacks hold the manager weakly.
 */
#include <cmath>

#include "app/casting/VLStreamingManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"

namespace {

constexpr char kMediaInfoReportTitle[] = "title";
constexpr char kMediaInfoReportSubtitle[] = "subtitle";
constexpr char kMediaInfoReportIcon[] = "iconURL";
// The Cast receiver's idle reason for media that played to its end.
constexpr long kCastIdleReasonFinished = 1;

// Both ends of every interval measured in streamPosition come from this clock; the difference is
// added directly to a position, so the two must share a unit.
double controlClockNow() {
    return pf::Clock::current().now();
}

// Nullopt means the report did not carry the key as text, which mediaInfoReported takes as a
// reason to keep what it knew.
std::optional<std::string> reportedText(const pf::Dictionary& info, const char* key) {
    const auto& v = info[key];
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}

/// What a position, duration or seek asked while nothing is cast gets.
pf::ErrorPtr nothingCastError() {
    return pf::Error::withDescription(kVLStreamingErrorDomain, 1, "Nothing is being cast.");
}

// Null media gives null; media without metadata still gives an object, with only the content type
// filled in.
VLStreamingMediaInfoPtr describeCastMedia(const pf::CastMediaInformationPtr& media) {
    if (!media) return nullptr;
    auto info = std::make_shared<VLStreamingMediaInfo>();
    if (const auto& metadata = media->metadata()) {
        info->mediaTitle = metadata->stringForKey(pf::kCastMetadataKeyTitle);
        info->mediaSubtitle = metadata->stringForKey(pf::kCastMetadataKeySubtitle);
        // Images whose address does not parse are left out of the list. The thumbnail is taken
        // from the first image regardless, so it can be null while the list has entries.
        for (const auto& image : metadata->images())
            if (auto url = pf::URL::URLWithString(image.url)) info->thumbnailImages.push_back(url);
        if (!metadata->images().empty()) info->thumbnailUrl = pf::URL::URLWithString(metadata->images().front().url);
    }
    info->contentType = media->contentType();
    return info;
}

}  // namespace

// ---- Observed state

void VLStreamingManager::setLGDeviceVolumeValue(double value) {
    // The four numeric values notify only when they really change, so repeated reports of the same
    // number do not wake observers.
    setValue("LGDeviceVolumeValue", volume_, value, Notify::whenChanged);
}

void VLStreamingManager::setLGDeviceStreamPosition(double value) {
    setValue("LGDeviceStreamPosition", position_, value, Notify::whenChanged);
}

void VLStreamingManager::setLGDeviceDuration(double value) {
    setValue("LGDeviceDuration", duration_, value, Notify::whenChanged);
}

void VLStreamingManager::setLGDevicePlayState(long value) {
    setValue("LGDevicePlayState", playState_, value, Notify::whenChanged);
}

void VLStreamingManager::setMediaStreamTitle(std::optional<std::string> value) {
    // No notify argument is given for the description values, so the default of setValue applies;
    // syncStreamInfo compares title and subtitle itself before it calls these setters.
    setValue("mediaStreamTitle", mediaStreamTitle_, std::move(value));
}

void VLStreamingManager::setMediaStreamSubtitle(std::optional<std::string> value) {
    setValue("mediaStreamSubtitle", mediaStreamSubtitle_, std::move(value));
}

void VLStreamingManager::setMediaStreamMimeType(std::optional<std::string> value) {
    setValue("mediaStreamMimeType", mediaStreamMimeType_, std::move(value));
}

void VLStreamingManager::setMediaStreamThumbnailURL(std::shared_ptr<pf::URL> value) {
    setValue("mediaStreamThumbnailURL", mediaStreamThumbnailURL_, std::move(value));
}

// Reads stored values only, as mediaStreamPosition does, and is therefore fit for observers;
// streamDuration and streamPosition are the ones that ask the receiver.
double VLStreamingManager::mediaStreamDuration() const {
    if (chromecast_->isConnected()) return chromecast_->streamDuration();
    if (lgDevice_ && lgDevice_->isConnected()) return duration_;
    return 0;
}

double VLStreamingManager::mediaStreamPosition() const {
    if (chromecast_->isConnected()) return chromecast_->streamPosition();
    if (lgDevice_ && lgDevice_->isConnected()) return position_;
    return 0;
}

// The names here have to match those used by the setters and in
// keyPathsForValuesAffectingValueForKey, or an observer would be told of a change and read
// something else.
pf::Value VLStreamingManager::valueForKey(const std::string& key) const {
    auto text = [](const std::optional<std::string>& s) { return s ? pf::Value(*s) : pf::Value(); };
    // Exposed so that key paths such as "chromecastDeviceController.streamDuration" can be
    // followed through the manager.
    if (key == "chromecastDeviceController") return pf::Value(pf::ObjectPtr(chromecast_));
    if (key == "LGDeviceVolumeValue") return volume_;
    if (key == "LGDeviceStreamPosition") return position_;
    if (key == "LGDeviceDuration") return duration_;
    if (key == "LGDevicePlayState") return playState_;
    if (key == "mediaStreamDuration") return mediaStreamDuration();
    if (key == "mediaStreamPosition") return mediaStreamPosition();
    if (key == "deviceVolumeValue") return deviceVolumeValue();
    // The stored state: reading it for an observer must not ask the receiver.
    if (key == "playState") return chromecast_->isConnected() ? chromecast_->playerState() : playState_;
    if (key == "mediaStreamTitle") return text(mediaStreamTitle_);
    if (key == "mediaStreamSubtitle") return text(mediaStreamSubtitle_);
    if (key == "mediaStreamMimeType") return text(mediaStreamMimeType_);
    if (key == "mediaStreamThumbnailURL")
        return mediaStreamThumbnailURL_ ? pf::Value(pf::ObjectPtr(mediaStreamThumbnailURL_)) : pf::Value();
    if (key == "currentItemIdx") return static_cast<long>(currentItemIdx());
    if (key == "repeatMode") return static_cast<long>(repeatMode());
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> VLStreamingManager::keyPathsForValuesAffectingValueForKey(const std::string& key) const {
    // Each shared value depends on both sources, because which one is read changes with the
    // connection. The item index and the repeat mode depend on the Chromecast controller alone.
    if (key == "mediaStreamDuration") return {"chromecastDeviceController.streamDuration", "LGDeviceDuration"};
    if (key == "mediaStreamPosition") return {"chromecastDeviceController.streamPosition", "LGDeviceStreamPosition"};
    if (key == "deviceVolumeValue") return {"chromecastDeviceController.deviceVolume", "LGDeviceVolumeValue"};
    if (key == "playState") return {"chromecastDeviceController.playerState", "LGDevicePlayState"};
    if (key == "currentItemIdx") return {"chromecastDeviceController.currentItemIdx"};
    if (key == "repeatMode") return {"chromecastDeviceController.repeatMode"};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}

// ---- Capabilities

bool VLStreamingManager::hasCapability(const char* name) const {
    // Dereferences lgDevice_ unchecked: callers must have made sure that a device is set.
    return lgDevice_->hasCapability(name);
}

bool VLStreamingManager::hasVolumeControllingCapabilities() const {
    // Both setting and getting must be supported: a device that can set the volume but not report
    // it counts as having no volume control.
    if (lgDevice_ && lgDevice_->isConnected())
        return hasCapability(pf::kVolumeControlSet) && hasCapability(pf::kVolumeControlGet);
    return isConnected();
}

bool VLStreamingManager::hasSeekControllingCapabilities() const {
    if (lgDevice_ && lgDevice_->isConnected()) return hasCapability(pf::kMediaControlSeek);
    return isConnected();
}

bool VLStreamingManager::hasFastForwardCapabilities() const {
    // This check and the four below ask the device as soon as one is set, while those for volume
    // and seeking ask it only once it is connected. Without a device, any connection counts as
    // capable.
    return lgDevice_ ? hasCapability(pf::kMediaControlFastForward) : isConnected();
}

bool VLStreamingManager::hasRewindCapabilities() const {
    return lgDevice_ ? hasCapability(pf::kMediaControlRewind) : isConnected();
}

bool VLStreamingManager::hasGetPlayStateCapabilities() const {
    return lgDevice_ ? hasCapability(pf::kMediaControlPlayState) : isConnected();
}

bool VLStreamingManager::hasGetPositionCapabilities() const {
    return lgDevice_ ? hasCapability(pf::kMediaControlPosition) : isConnected();
}

bool VLStreamingManager::hasGetDurationCapabilities() const {
    return lgDevice_ ? hasCapability(pf::kMediaControlDuration) : isConnected();
}

// ---- Volume

double VLStreamingManager::deviceVolumeValue() const {
    if (!hasVolumeControllingCapabilities()) return 0;
    if (chromecast_->isConnected()) return chromecast_->deviceVolumeValue();
    return volume_;
}

void VLStreamingManager::setDeviceVolumeValue(double value) {
    if (!hasVolumeControllingCapabilities()) return;
    if (chromecast_->isConnected()) {
        chromecast_->setDeviceVolumeValue(static_cast<float>(value));
        return;
    }
    if (!lgDevice_) return;
    // The stored volume is not touched here, so deviceVolumeValue keeps returning the old number
    // until setLGDeviceVolumeValue is called.
    if (auto volume = lgDevice_->volumeControl()) volume->setVolume(value, nullptr, nullptr);
}

// ---- The media control and its subscriptions

void VLStreamingManager::setMediaControl(pf::MediaControlPtr control) {
    // The old subscriptions end before the control is replaced, and each member is emptied before
    // its subscriber is told. Passing null thus serves to end all reports, as prepareCast does.
    if (auto s = std::exchange(mediaInfoSubscriber_, nullptr)) s->unsubscribe();
    if (auto s = std::exchange(playStateSubscriber_, nullptr)) s->unsubscribe();
    mediaControl_ = std::move(control);
    if (!mediaControl_) return;
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    // Not every control offers subscriptions. Without them the stored state changes only through
    // the manager's own commands and requests.
    if (mediaControl_->offersMediaInfoSubscription())
        mediaInfoSubscriber_ = mediaControl_->subscribeMediaInfo(
            [weak](const pf::Dictionary& info) {
                if (auto self = weak.lock()) self->mediaInfoReported(info);
            },
            nullptr);
    if (mediaControl_->offersPlayStateSubscription())
        playStateSubscriber_ = mediaControl_->subscribePlayState(
            [weak](pf::MediaControlPlayState state) {
                if (auto self = weak.lock()) self->playStateReported(static_cast<long>(state));
            },
            nullptr);
}

void VLStreamingManager::mediaInfoReported(const pf::Dictionary& info) {
    // This is a reference to the member, not a copy, so it must not be relied on after the member
    // is given a new object further down.
    const auto& known = streamingMediaInfo_;
    auto title = reportedText(info, kMediaInfoReportTitle);
    auto subtitle = reportedText(info, kMediaInfoReportSubtitle);
    auto icon = reportedText(info, kMediaInfoReportIcon);
    // What the report leaves out is filled from the known description: a report with only a title
    // changes the title and keeps the subtitle and thumbnail sent with the cast.
    setMediaStreamTitle(title ? title : (known ? known->mediaTitle : std::nullopt));
    setMediaStreamSubtitle(subtitle ? subtitle : (known ? known->mediaSubtitle : std::nullopt));
    std::shared_ptr<pf::URL> thumbnail;
    if (icon)
        thumbnail = pf::URL::URLWithString(*icon);
    else if (known && known->thumbnailUrl)
        thumbnail = pf::URL::URLWithString(known->thumbnailUrl->absoluteString());
    setMediaStreamThumbnailURL(std::move(thumbnail));
    // The description can be missing here, for instance after the finished state has cleared it.
    // The merged values are written back so that getStreamingMediaInfo and the observed keys tell
    // the same story.
    if (!streamingMediaInfo_) streamingMediaInfo_ = std::make_shared<VLStreamingMediaInfo>();
    streamingMediaInfo_->mediaTitle = mediaStreamTitle_;
    streamingMediaInfo_->mediaSubtitle = mediaStreamSubtitle_;
    streamingMediaInfo_->thumbnailUrl = mediaStreamThumbnailURL_;
}

void VLStreamingManager::postPlayState(long state, const pf::ObjectPtr& object) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDevicePlayStateChanged, object,
                                                                  pf::Dictionary{{kVLStreamingDevicePlayState, state}});
}

void VLStreamingManager::playStateReported(long state) {
    // Repeated states stop here. That includes the echo of a pause or resume whose success
    // pauseCastMedia has already stored and posted.
    if (state == playState_) return;
    // Stored before posting, so a listener that reads the state back gets the new one.
    setLGDevicePlayState(state);
    // With the description gone, isPlayingMedia no longer counts the ended medium, and
    // castToDevice does not try to close it on a Netcast TV.
    if (state == VLStreamingPlayStateFinished) streamingMediaInfo_.reset();
    postPlayState(state, nullptr);
}

void VLStreamingManager::didReceiveMediaStateChange() {
    long state = chromecast_->playerState();
    // A Chromecast reports the end of a medium as idle plus a reason: idle with reason 1 becomes
    // finished here, idle with any other reason stays idle.
    if (state == VLStreamingPlayStateIdle && chromecast_->playerIdleReason() == kCastIdleReasonFinished)
        state = VLStreamingPlayStateFinished;
    // For a Chromecast the stored state serves to recognise repeats; playState and the "playState"
    // key read the controller instead, so the finished state derived here reaches listeners
    // through the notification.
    if (state == playState_) return;
    setLGDevicePlayState(state);
    postPlayState(state, getStreamingMediaInfo());
}

// ---- Play state, position and duration

long VLStreamingManager::playState() const {
    // A device that cannot report its state always gives unknown here, so streamPosition never
    // extrapolates for it.
    if (!hasGetPlayStateCapabilities()) return VLStreamingPlayStateUnknown;
    if (chromecast_->isConnected()) {
        chromecast_->updateStatsFromDevice();
        return chromecast_->playerState();
    }
    return playState_;
}

// To be called whenever the position may jump or stand still. The next streamPosition then asks
// the receiver at once, and its first estimate adds nothing.
void VLStreamingManager::forgetUpdateDates() {
    lastRealUpdateDate_.reset();
    lastEstimatedUpdateDate_.reset();
}

// Between real answers the position is estimated from the clock. The request is asynchronous, so
// the value returned is normally the stored or estimated one, and the answer shows in a later
// call.
double VLStreamingManager::streamPosition() {
    if (!hasGetPositionCapabilities()) return 0;
    if (chromecast_->isConnected()) {
        chromecast_->updateStatsFromDevice();
        return chromecast_->streamPosition();
    }
    if (!mediaControl_) return 0;
    const double now = controlClockNow();
    if (!lastRealUpdateDate_ || now - *lastRealUpdateDate_ >= kVLStreamingPositionRefreshInterval) {
        // Marked at once, so that reads before the answer do not ask again.
        lastRealUpdateDate_ = now;
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        mediaControl_->getPosition(
            [weak](double position) {
                auto self = weak.lock();
                if (!self) return;
                self->lastRealUpdateDate_ = controlClockNow();
                self->setLGDeviceStreamPosition(position);
            },
            nullptr);
    }
    // While playing, the time since the last estimate is added. With a position of 30, a last
    // estimate at 100.0 and a clock now at 100.5, the position becomes 30.5 and the next estimate
    // counts from 100.5.
    if (playState() == VLStreamingPlayStatePlaying) {
        if (lastEstimatedUpdateDate_) setLGDeviceStreamPosition(position_ + (now - *lastEstimatedUpdateDate_));
        lastEstimatedUpdateDate_ = now;
    }
    return position_;
}

// Returns the duration known so far and asks for a fresh one, which arrives later through the
// setter. Unlike the position, this is asked on every call.
double VLStreamingManager::streamDuration() {
    if (!hasGetDurationCapabilities()) return 0;
    if (chromecast_->isConnected()) return chromecast_->streamDuration();
    if (mediaControl_) {
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        mediaControl_->getDuration(
            [weak](double duration) {
                if (auto self = weak.lock()) self->setLGDeviceDuration(duration);
            },
            nullptr);
    }
    return duration_;
}

// ---- Pause, stop, seek, skip

void VLStreamingManager::pauseCastMedia(bool pause) {
    if (!hasGetPlayStateCapabilities()) return;
    if (chromecast_->isConnected()) {
        chromecast_->pauseCastMedia(pause);
        return;
    }
    // Without this, the first estimate after resuming would add the whole pause: twenty seconds of
    // standstill would move the position on by twenty seconds.
    forgetUpdateDates();
    if (!mediaControl_) return;
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    // The new state is set on the receiver's success, not when the command is sent, so a refused
    // pause leaves the stored state as it was.
    auto done = [weak, pause] {
        auto self = weak.lock();
        if (!self) return;
        const long state = pause ? VLStreamingPlayStatePaused : VLStreamingPlayStatePlaying;
        self->setLGDevicePlayState(state);
        self->postPlayState(state, nullptr);
    };
    // A refusal is told, not only left in the play state.
    auto refused = [weak, pause](const pf::ErrorPtr&) {
        if (auto self = weak.lock())
            self->displayCastToastWithMessage(
                VLLocalizedString(pause ? "The receiver did not pause." : "The receiver did not resume."));
    };
    if (pause)
        mediaControl_->pause(done, refused);
    else
        mediaControl_->play(done, refused);
}

void VLStreamingManager::stopCastMedia() {
    // Must come before the stop itself matters: a retry still waiting would otherwise start the
    // cast again after the user stopped it.
    if (auto timer = retryTimer_.lock()) timer->invalidate();
    retryTimer_.reset();
    if (chromecast_->isConnected()) {
        chromecast_->stopCastMedia();
    } else if (lgDevice_) {
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        if (auto player = lgDevice_->mediaPlayer())
            player->closeMedia(launchSession_, nullptr, [weak](const pf::ErrorPtr&) {
                if (auto self = weak.lock())
                    self->displayCastToastWithMessage(VLLocalizedString("The receiver did not stop."));
            });
    }
    // The description is cleared at once, without waiting for the receiver's answer.
    clearMediaStreamDescription();
}

void VLStreamingManager::seekToPosition(double fraction) {
    seekToPosition(fraction, nullptr, nullptr);
}

// The fraction is a share of the whole length: 0.25 of a stored duration of 240 seeks to 60. For a
// library device the duration must already be known, through streamDuration or
// syncStreamDurationWithSuccess.
void VLStreamingManager::seekToPosition(double fraction, SeekSuccess success, SeekFailure failure) {
    if (!hasSeekControllingCapabilities()) return;
    auto center = pf::NotificationCenter::defaultCenter();
    if (chromecast_->isConnected()) {
        chromecast_->setPlaybackPercent(static_cast<float>(fraction));
        center->postNotificationName(kVLStreamingDeviceSeekFinishedNotification);
        // For a Chromecast, success is reported as soon as the command is given; a library device
        // reports it from its answer.
        if (success) success();
        return;
    }
    forgetUpdateDates();
    // Observers see the target before the receiver answers. The dates are forgotten first, so that
    // time measured before the seek is not added to the new position.
    setLGDeviceStreamPosition(duration_ * fraction);
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    // The seek-finished notification is posted on failure too, so a listener waiting for the end
    // of the seek is released either way.
    auto failed = [weak, failure = std::move(failure)](const pf::ErrorPtr& error) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceSeekFinishedNotification);
        if (auto self = weak.lock()) self->displayCastToastWithMessage(VLLocalizedString("The receiver did not seek."));
        if (failure) failure(error);
    };
    // Nothing cast, nothing to seek in: the caller hears so rather than nothing.
    if (!mediaControl_) return failed(nothingCastError());
    mediaControl_->seek(
        duration_ * fraction,
        [weak, fraction, success = std::move(success)] {
            // Computed again from the fraction, because the duration may have been updated while
            // the seek was under way.
            if (auto self = weak.lock()) self->setLGDeviceStreamPosition(fraction * self->duration_);
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceSeekFinishedNotification);
            if (success) success();
        },
        std::move(failed));
}

void VLStreamingManager::fastForward() {
    if (!hasFastForwardCapabilities()) return;
    if (chromecast_->isConnected()) {
        // Skips by a share of the length, not by fixed seconds: if the fraction were 0.1, a medium
        // of 300 would move on by 30. Reading the position first also refreshes the controller's
        // figures.
        chromecast_->seekToTimeInterval(streamPosition() + kVLStreamingSkipFraction * streamDuration(), 0);
        return;
    }
    // A library device decides for itself how far it jumps, so the position has to be asked again
    // rather than estimated.
    forgetUpdateDates();
    if (mediaControl_) mediaControl_->fastForward(nullptr, nullptr);
}

void VLStreamingManager::rewind() {
    if (!hasRewindCapabilities()) return;
    if (chromecast_->isConnected()) {
        chromecast_->seekToTimeInterval(streamPosition() - kVLStreamingSkipFraction * streamDuration(), 0);
        return;
    }
    forgetUpdateDates();
    if (mediaControl_) mediaControl_->rewind(nullptr, nullptr);
}

// ---- Synchronising

void VLStreamingManager::syncStreamPositionWithSuccess(ValueSuccess success, ValueFailure failure) {
    if (!hasGetPositionCapabilities()) {
        // A missing capability is reported with a null error, a missing medium with a real one, so
        // failure handlers must accept null.
        if (failure) failure(nullptr);
        return;
    }
    if (chromecast_->isConnected()) {
        chromecast_->updateStatsFromDevice();
        if (success) success(chromecast_->streamPosition());
        return;
    }
    // Without a receiver or a medium there is no position: said, not left unanswered.
    if (!lgDevice_ || !lgDevice_->isConnected() || !mediaControl_) {
        if (failure) failure(nothingCastError());
        return;
    }
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    // Answers the caller with the received value itself, not an estimate. The update dates stay as
    // they are, so streamPosition goes on asking at its own pace.
    mediaControl_->getPosition(
        [weak, success = std::move(success)](double position) {
            // The caller gets its answer even if the manager has gone in the meantime; only the
            // storing is skipped.
            if (auto self = weak.lock()) self->setLGDeviceStreamPosition(position);
            if (success) success(position);
        },
        [failure](const pf::ErrorPtr& error) {
            if (failure) failure(error);
        });
}

// Follows the same rules as the position version, including the null error when the device cannot
// report a duration.
void VLStreamingManager::syncStreamDurationWithSuccess(ValueSuccess success, ValueFailure failure) {
    if (!hasGetDurationCapabilities()) {
        if (failure) failure(nullptr);
        return;
    }
    if (chromecast_->isConnected()) {
        chromecast_->updateStatsFromDevice();
        if (success) success(chromecast_->streamDuration());
        return;
    }
    if (!lgDevice_ || !lgDevice_->isConnected() || !mediaControl_) {
        if (failure) failure(nothingCastError());
        return;
    }
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    mediaControl_->getDuration(
        [weak, success = std::move(success)](double duration) {
            if (auto self = weak.lock()) self->setLGDeviceDuration(duration);
            if (success) success(duration);
        },
        [failure](const pf::ErrorPtr& error) {
            if (failure) failure(error);
        });
}

// Copies the description from the Chromecast into the observed values; for a library device
// mediaInfoReported does this. If the controller has no media information, the previous
// description stays.
void VLStreamingManager::syncStreamInfo() {
    if (!chromecast_->isConnected()) return;
    // Has to come first, so that the media information read below is as recent as the controller
    // can offer.
    chromecast_->updateStatsFromDevice();
    const auto& media = chromecast_->mediaInformation();
    if (!media) return;
    const auto& metadata = media->metadata();
    auto title = metadata ? metadata->stringForKey(pf::kCastMetadataKeyTitle) : std::nullopt;
    auto subtitle = metadata ? metadata->stringForKey(pf::kCastMetadataKeySubtitle) : std::nullopt;
    if (title != mediaStreamTitle_) setMediaStreamTitle(std::move(title));
    if (subtitle != mediaStreamSubtitle_) setMediaStreamSubtitle(std::move(subtitle));
    setMediaStreamMimeType(media->contentType());
    // Missing metadata or an empty image list sets null, so the picture of the previous medium
    // does not linger.
    setMediaStreamThumbnailURL(
        metadata && !metadata->images().empty() ? pf::URL::URLWithString(metadata->images().front().url) : nullptr);
}

// ---- What is cast

VLStreamingMediaInfoPtr VLStreamingManager::getStreamingMediaInfo() const {
    // For a Chromecast that is playing, each call builds a new object. A library device gets the
    // shared member, which mediaInfoReported later changes in place, so a caller that wants to
    // compare old and new needs its own copy.
    if (chromecast_->isConnected() && chromecast_->isPlayingMedia()) {
        chromecast_->updateStatsFromDevice();
        return describeCastMedia(chromecast_->mediaInformation());
    }
    if (lgDevice_) return streamingMediaInfo_;
    return nullptr;
}

// Paused and buffering count as playing. A device that cannot report its state gives unknown, and
// then the stored description decides, which is present from a successful cast until it is
// cleared.
bool VLStreamingManager::isPlayingMedia() const {
    const long state = playState();
    if (state == VLStreamingPlayStatePlaying || state == VLStreamingPlayStatePaused ||
        state == VLStreamingPlayStateBuffering)
        return true;
    if (chromecast_->isPlayingMedia()) return true;
    return streamingMediaInfo_ != nullptr;
}

// True for a Chromecast only; a medium on a library device does not count here, although
// isPlayingMedia reports it.
bool VLStreamingManager::isStreamingContent() const {
    return chromecast_->isConnected() && isPlayingMedia();
}
