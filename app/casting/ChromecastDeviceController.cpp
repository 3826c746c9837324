/*
 * Runs a Cast session as a chain of callbacks: connecting creates a device manager, its connect
 * callback launches the receiver application, and the application callback creates and attaches
 * the media and text channels. Status callbacks from the media channel then copy the receiver's
 * state into fields through setValue, and the delegate is told once they are filled. Connection
 * and status callbacks are first compared with deviceManager_, so late ones from an earlier
 * connection are dropped. Failed, lost and requested disconnects meet in deviceDisconnected().
 * Completions wait in a map under their request id until a request callback answers them.
 */
#include "app/casting/ChromecastDeviceController.h"

#include <algorithm>
#include <cmath>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaMetadata.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

constexpr char kChromecastToastTitle[] = "Chromecast";
constexpr char kChromecastErrorMessage[] =
    "There was a problem communicating with the streaming device. Please make sure the device is turned on and "
    "connected to your network.";
constexpr char kChromecastErrorButton[] = "OK";
constexpr char kChromecastItemsNotSupported[] = "Items not supported. Skipping them.";
constexpr char kChromecastNextUnsupported[] = "Next item is unsupported. Skipping it.";
// These two are matched exactly against text sent by the receiver. Unlike the strings above they
// never pass through VLLocalizedString, so rewording them stops the match in
// didReceiveTextMessage().
constexpr char kChromecastUnsupported[] = "unsupported";
constexpr char kChromecastUnsupportedUnfinished[] = "unsupported unfinished";
// Play state 5 of the streaming manager: the medium is finished.
constexpr long kChromecastPlayStateFinished = 5;

}  // namespace

// The object must be owned by a shared_ptr, because it registers itself elsewhere with
// shared_from_this(). The constructor is private, which rules out std::make_shared here.
std::shared_ptr<ChromecastDeviceController> ChromecastDeviceController::create() {
    return std::shared_ptr<ChromecastDeviceController>(new ChromecastDeviceController());
}

// Listening cannot start here: shared_from_this() works only once a shared_ptr owns the object, so
// performScan() does the registering.
ChromecastDeviceController::ChromecastDeviceController() : deviceScanner_(pf::CastDeviceScanner::create()) {}

ChromecastDeviceController::~ChromecastDeviceController() {
    // Takes the raw pointer because shared_from_this() throws during destruction, when no owner is
    // left.
    deviceScanner_->removeListener(this);
}

std::string ChromecastDeviceController::receiverApplicationID() {
    auto set = pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsChromecastReceiverApplicationIDKey);
    // A stored but empty setting counts as unset and gives the default too.
    return set && !set->empty() ? *set : kVLChromecastDefaultReceiverApplicationID;
}

pf::CastDevicePtr ChromecastDeviceController::selectedDevice() const {
    std::lock_guard lock(selectedDeviceMutex_);
    // The copy is made under the lock, so the caller's device stays alive even if
    // setSelectedDevice() replaces it straight afterwards.
    return selectedDevice_;
}

void ChromecastDeviceController::setSelectedDevice(pf::CastDevicePtr device) {
    // The mutex is not recursive: nothing that runs while it is held may call selectedDevice().
    std::lock_guard lock(selectedDeviceMutex_);
    selectedDevice_ = std::move(device);
}

void ChromecastDeviceController::setMediaControlChannel(pf::CastMediaControlChannelPtr channel) {
    // Goes through setValue with the key rather than a plain assignment, since mediaStatus, and
    // through it currentItemIdx and repeatMode, are declared as depending on this key.
    setValue("mediaControlChannel", mediaControlChannel_, std::move(channel));
}

void ChromecastDeviceController::setDeviceVolume(float volume) {
    setValue("deviceVolume", deviceVolume_, volume);
}

// ---- Scanning and connecting

void ChromecastDeviceController::performScan(bool start) {
    if (start) {
        // Registered before the scan starts, so that no early find is missed; stopping runs in the
        // reverse order.
        deviceScanner_->addListener(shared_from_this());
        deviceScanner_->startScan();
    } else {
        deviceScanner_->stopScan();
        deviceScanner_->removeListener(this);
    }
}

void ChromecastDeviceController::deviceDidComeOnline(const pf::CastDevicePtr&) {
    // The device is not handed on. The delegate only learns that something was found and can look
    // it up through deviceScanner().
    if (auto d = delegate()) d->didDiscoverDeviceOnNetwork();
}

void ChromecastDeviceController::connectToDevice(const pf::CastDevicePtr& device) {
    if (!device) return;
    // Set before the connection exists, so getDeviceName() already answers while connecting. A
    // failed attempt clears it again in deviceDisconnected().
    setSelectedDevice(device);
    const std::string clientPackageName = pf::Bundle::mainBundle()->bundleIdentifier().value_or("");
    // Replacing the manager also retires the previous one: its later callbacks no longer pass
    // isCurrent().
    deviceManager_ = pf::CastDeviceManager::create(device, clientPackageName);
    // The delegate has to be in place before connect(), or the callback that launches the
    // application could be lost.
    deviceManager_->setDelegate(shared_from_this());
    deviceManager_->connect();
}

void ChromecastDeviceController::disconnectFromDevice() {
    // deviceManager_ is not cleared by this method, because the disconnect callbacks compare their
    // manager with it. Resetting it early would make them return before deviceDisconnected() runs.
    if (!deviceManager_) return;
    (void)deviceManager_->leaveApplication();
    deviceManager_->disconnect();
}

bool ChromecastDeviceController::isConnected() const {
    return deviceManager_ && deviceManager_->isConnected();
}

void ChromecastDeviceController::didConnect(const Manager& manager) {
    // Reaching the device is only half way. The outcome of the launch arrives in
    // didConnectToCastApplication() or didFailToConnectToApplicationWithError().
    if (!isCurrent(manager)) return;
    (void)manager->launchApplication(receiverApplicationID());
}

void ChromecastDeviceController::didConnectToCastApplication(const Manager& manager,
                                                             const pf::CastApplicationMetadataPtr&, const std::string&,
                                                             bool) {
    if (!isCurrent(manager)) return;
    auto media = pf::CastMediaControlChannel::create();
    messageChannel_ = pf::CastTextChannel::create(kVLChromecastMessageNamespace);
    setMediaControlChannel(media);
    // Each channel gets its delegate before it is added to the manager, so its first callbacks
    // have a receiver. The status request comes last because it needs the attached channel; the
    // reply fills the snapshot through didUpdateStatus().
    messageChannel_->setDelegate(shared_from_this());
    manager->addChannel(messageChannel_);
    media->setDelegate(shared_from_this());
    manager->addChannel(media);
    (void)media->requestStatus();
    // The delegate hears of the connection before the notification's observers do, with both
    // channels already in place.
    if (auto d = delegate()) d->didConnectToDevice(selectedDevice());
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
}

void ChromecastDeviceController::didFailToConnectWithError(const Manager& manager, const pf::ErrorPtr& error) {
    if (!isCurrent(manager)) return;
    showError(error);
    deviceDisconnected();
}

void ChromecastDeviceController::didFailToConnectToApplicationWithError(const Manager& manager,
                                                                        const pf::ErrorPtr& error) {
    if (!isCurrent(manager)) return;
    showError(error);
    deviceDisconnected();
}

void ChromecastDeviceController::didDisconnectWithError(const Manager& manager, const pf::ErrorPtr& error) {
    if (!isCurrent(manager)) return;
    // A disconnect without an error is an ordinary end and shows no alert.
    if (error) showError(error);
    deviceDisconnected();
}

void ChromecastDeviceController::didDisconnectFromApplicationWithError(const Manager& manager, const pf::ErrorPtr&) {
    if (!isCurrent(manager)) return;
    // The error is ignored here: when the receiver application ends, the state is cleared without
    // an alert.
    deviceDisconnected();
}

// Clears the connection first and reports afterwards, so the delegate and observers already see
// isConnected() as false. With deviceManager_ empty, a second disconnect callback from the same
// manager fails isCurrent(), and the end is reported once.
void ChromecastDeviceController::deviceDisconnected() {
    setMediaControlChannel(nullptr);
    deviceManager_.reset();
    setSelectedDevice(nullptr);
    if (auto d = delegate()) d->didDisconnect();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceConnectionChangedNotification);
}

// ---- Snapshot and control

bool ChromecastDeviceController::isPlayingMedia() const {
    // playerState_ keeps its last value after a disconnect, so the connection and a present status
    // are checked before it is believed.
    if (!isConnected() || !mediaControlChannel_ || !mediaControlChannel_->mediaStatus()) return false;
    // Paused and buffering count as playing: the question is whether a medium is in progress, not
    // whether it is moving.
    return playerState_ == pf::kCastMediaPlayerStatePlaying || playerState_ == pf::kCastMediaPlayerStatePaused ||
           playerState_ == pf::kCastMediaPlayerStateBuffering;
}

void ChromecastDeviceController::updateStatsFromDevice() {
    if (!isConnected() || !mediaControlChannel_) return;
    pf::CastMediaStatusPtr status = mediaControlChannel_->mediaStatus();
    // Without a status the snapshot keeps its previous values instead of being zeroed.
    if (!status) return;
    setValue("streamPosition", streamPosition_, mediaControlChannel_->approximateStreamPosition());
    // A status without media information gives a duration of 0, which makes setPlaybackPercent()
    // and seekToTimeInterval() do nothing.
    setValue("streamDuration", streamDuration_,
             status->mediaInformation ? status->mediaInformation->streamDuration() : 0.0);
    setValue("playerState", playerState_, status->playerState);
    setValue("playerIdleReason", playerIdleReason_, status->idleReason);
    setValue("mediaInformation", mediaInformation_, status->mediaInformation);
}

bool ChromecastDeviceController::loadMedia(const std::shared_ptr<pf::URL>& media,
                                           const std::shared_ptr<pf::URL>& thumbnailURL,
                                           const std::optional<std::string>& title,
                                           const std::optional<std::string>& subtitle,
                                           const std::optional<std::string>& mimeType, double startTime,
                                           bool autoPlay) {
    if (!isConnected()) return false;
    // Checked before the URL, so an item lacking both counts as skipped and returns true, while a
    // null URL with a MIME type returns false.
    if (!mimeType || mimeType->empty()) {
        displayToastNotificationWithMessage(VLLocalizedString(kChromecastItemsNotSupported));
        return true;
    }
    if (!media || !mediaControlChannel_) return false;
    auto metadata = pf::CastMediaMetadata::create(pf::kCastMediaMetadataTypeGeneric);
    // An absent title or subtitle leaves its key out of the metadata rather than sending an empty
    // text.
    if (title) metadata->setString(*title, pf::kCastMetadataKeyTitle);
    if (subtitle) metadata->setString(*subtitle, pf::kCastMetadataKeySubtitle);
    if (thumbnailURL)
        metadata->addImage({thumbnailURL->absoluteString(), kVLChromecastImageWidth, kVLChromecastImageHeight});
    auto information =
        pf::CastMediaInformation::create(media->absoluteString(), pf::kCastMediaStreamTypeNone, *mimeType, metadata, 0);
    // Any valid request id ends the loop: if two calls are refused and the third is taken, three
    // calls are made. True means only that the request was accepted; a later failure comes through
    // didFailToLoadMediaWithError().
    for (long attempt = 0; attempt < kVLChromecastMaxLoadAttempts; ++attempt)
        if (mediaControlChannel_->loadMedia(information, autoPlay, startTime) != pf::kCastInvalidRequestID) return true;
    return false;
}

void ChromecastDeviceController::pauseCastMedia(bool pause) {
    // Pausing or resuming needs a medium on the receiver, which a present status stands for.
    if (!isConnected() || !mediaControlChannel_ || !mediaControlChannel_->mediaStatus()) return;
    (void)(pause ? mediaControlChannel_->pause() : mediaControlChannel_->play());
}

void ChromecastDeviceController::stopCastMedia() {
    if (!isConnected() || !mediaControlChannel_ || !mediaControlChannel_->mediaStatus()) return;
    (void)mediaControlChannel_->stop();
}

void ChromecastDeviceController::setPlaybackPercent(float fraction) {
    // Writing !(x > 0) also turns away a NaN duration, which x <= 0 would let through. A NaN
    // fraction is refused because std::clamp would pass it on unchanged.
    if (!(streamDuration_ > 0) || !isConnected() || !mediaControlChannel_ || std::isnan(fraction)) return;
    // To hundredths in single precision, halves away from zero (std::round), as the slider's value is.
    const float clamped = std::clamp(fraction, 0.0f, 1.0f);
    // The argument runs from 0 to 1, not to 100. With a duration of 200 seconds, 0.256 becomes
    // 0.26 and seeks to about 52 seconds, while 1.7 is clamped to 1 and seeks to the end.
    const float hundredths = std::round(clamped * 100.0f) / 100.0f;
    (void)mediaControlChannel_->seekToTimeInterval(static_cast<double>(hundredths) * streamDuration_);
}

void ChromecastDeviceController::seekToTimeInterval(double seconds, long resumeState) {
    if (!(streamDuration_ > 0) || !isConnected() || !mediaControlChannel_ || std::isnan(seconds)) return;
    // Keeps the target within the medium: with a duration of 120, a request for 150 becomes 120
    // and one for -5 becomes 0. NaN would slip past both comparisons, hence the check above.
    double target = std::min(seconds, streamDuration_);
    if (target < 0) target = 0;
    (void)mediaControlChannel_->seekToTimeInterval(target, resumeState);
}

double ChromecastDeviceController::deviceVolumeValue() const {
    // deviceVolume_ outlives the connection, so without a selected device 0 is reported instead of
    // the old level.
    return selectedDevice() ? static_cast<double>(deviceVolume_) : 0.0;
}

void ChromecastDeviceController::setDeviceVolumeValue(double value) {
    // Only asks the receiver. deviceVolume_ is left alone here and follows when
    // volumeDidChangeToLevel() reports the new level.
    if (deviceManager_) (void)deviceManager_->setVolume(static_cast<float>(value));
}

std::string ChromecastDeviceController::getDeviceName() const {
    // One copy serves both the test and the call, so a change of selection in between cannot leave
    // a null pointer.
    auto device = selectedDevice();
    return device ? device->friendlyName() : std::string();
}

void ChromecastDeviceController::volumeDidChangeToLevel(const Manager& manager, float volumeLevel, bool isMuted) {
    if (!isCurrent(manager)) return;
    // Both fields are stored before the notification goes out, so an observer reading the
    // controller finds the same values as in userInfo.
    setDeviceVolume(volumeLevel);
    setValue("deviceMuted", deviceMuted_, isMuted);
    pf::Dictionary userInfo{{kVLStreamingDeviceVolume, volumeLevel}, {kVLStreamingDeviceIsMuted, isMuted}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDeviceVolumeChangedNotification,
                                                                  shared_from_this(), userInfo);
}

// ---- Notices

void ChromecastDeviceController::displayToastNotificationWithMessage(const std::string& message) {
    auto window = pf::Application::sharedApplication()->keyWindow();
    // Without a key window the message is dropped, not kept for later.
    if (!window) return;
    auto toast = VLToastNotificationView::loadFromNib(shared_from_this());
    if (!toast) return;
    toast->setToastTitle(VLLocalizedString(kChromecastToastTitle));
    toast->setToastMessage(message);
    // Read before the toast is added, otherwise back() would be the toast itself. A window without
    // subviews gives a default rectangle.
    const auto& subviews = window->subviews();
    toast->setFrame(subviews.empty() ? pf::Rect() : subviews.back()->bounds());
    window->addSubview(toast);
}

// The error is not looked at: whatever went wrong, the user sees the same general text.
void ChromecastDeviceController::showError(const pf::ErrorPtr&) {
    // At once, not through the alert queue.
    auto alert = pf::AlertView::create("", VLLocalizedString(kChromecastErrorMessage), nullptr,
                                       VLLocalizedString(kChromecastErrorButton));
    alert->show();
}

// ---- The media channel

bool ChromecastDeviceController::isCurrent(const Channel& channel) const {
    // The test of deviceManager_ matters after a disconnect: without it, a channel that has no
    // manager would equal the empty pointer and pass as current.
    return channel && deviceManager_ && channel->deviceManager() == deviceManager_;
}

void ChromecastDeviceController::didUpdateStatus(const Channel& channel) {
    if (!isCurrent(channel)) return;
    // Must come before updateStatsFromDevice(), which reads mediaControlChannel_ and not the
    // argument. The delegate comes last so that it finds the refreshed snapshot.
    setMediaControlChannel(channel);
    updateStatsFromDevice();
    if (auto d = delegate()) d->didReceiveMediaStateChange();
}

void ChromecastDeviceController::didUpdateMetadata(const Channel& channel) {
    if (!isCurrent(channel)) return;
    setMediaControlChannel(channel);
    updateStatsFromDevice();
    if (auto d = delegate()) d->didReceiveMediaStateChange();
}

void ChromecastDeviceController::didCompleteLoadWithSessionID(const Channel& channel, long) {
    if (!isCurrent(channel)) return;
    // Only the channel is stored; the snapshot waits for the next status or metadata callback.
    setMediaControlChannel(channel);
}

void ChromecastDeviceController::didFailToLoadMediaWithError(const Channel&, const pf::ErrorPtr& error) {
    // Only this code is announced as a finished medium. Any other error, or none, is just logged
    // below.
    if (error && error->code() == pf::kCastErrorCodeMediaLoadFailed) {
        pf::Dictionary userInfo{{kVLStreamingDevicePlayState, kChromecastPlayStateFinished}};
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDevicePlayStateChanged, nullptr,
                                                                      userInfo);
    }
    VLFileLog(VLLogLevelError, VLLogContextShowC, "Failed with error, %@",
              error ? error->description() : std::string("(null)"));
}

void ChromecastDeviceController::answerRequest(long requestID, bool success) {
    auto entry = completionBlocks_.find(requestID);
    // Requests whose id was discarded, such as those from pauseCastMedia(), have no entry and end
    // here.
    if (entry == completionBlocks_.end()) return;
    // Taken out of the map before it is called, because the completion may start another request
    // and change the map. It also means a second callback for the same id finds nothing, so a
    // stored completion runs once.
    Completion completion = std::move(entry->second);
    completionBlocks_.erase(entry);
    if (completion) completion(success);
}

void ChromecastDeviceController::awaitRequest(long requestID, const Completion& completion) {
    if (requestID == pf::kCastInvalidRequestID) {
        // No callback will ever come for an invalid id, so the caller is answered at once, before
        // this method returns.
        if (completion) completion(false);
        return;
    }
    // An entry is made even without a completion, so completionBlocks() still lists the request.
    // An earlier entry under the same id is overwritten unanswered.
    completionBlocks_[requestID] = completion ? completion : [](bool) {};
}

void ChromecastDeviceController::requestDidCompleteWithID(const Channel&, long requestID) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "");
    answerRequest(requestID, true);
}

void ChromecastDeviceController::didCancelRequestWithID(const Channel&, long requestID) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "");
    answerRequest(requestID, false);
}

void ChromecastDeviceController::didReplaceRequestWithID(const Channel&, long requestID) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "");
    // Being replaced counts as failure for the older request, whatever becomes of the newer one.
    answerRequest(requestID, false);
}

void ChromecastDeviceController::requestDidFailWithID(const Channel&, long requestID, const pf::ErrorPtr& error) {
    VLFileLog(VLLogLevelError, VLLogContextShowC, "Failed with error, %@",
              error ? error->description() : std::string("(null)"));
    answerRequest(requestID, false);
}

// ---- The application's namespace

void ChromecastDeviceController::didConnect(const std::shared_ptr<pf::CastTextChannel>&) {
    pf::SystemLog::log(pf::LogLevel::info, "message channel is ok");
}

void ChromecastDeviceController::didReceiveTextMessage(const std::shared_ptr<pf::CastTextChannel>&,
                                                       const std::string& message, const std::string& withNamespace) {
    if (withNamespace != kVLChromecastMessageNamespace) return;
    pf::SystemLog::log(pf::LogLevel::debug, pf::format("the message received from cast is : %@", message));
    // Both texts lead to the same handling, and any other message is only logged.
    if (message == kChromecastUnsupported || message == kChromecastUnsupportedUnfinished) {
        handleIncompatibleItems();
        displayToastNotificationWithMessage(VLLocalizedString(kChromecastNextUnsupported));
    }
}

// ---- Observing

pf::Value ChromecastDeviceController::valueForKey(const std::string& key) const {
    // Null pointers are returned as an empty Value, not as a Value wrapping a null object. Keys
    // here must match the names given to setValue; unknown ones go to the base class.
    if (key == "mediaControlChannel")
        return mediaControlChannel_ ? pf::Value(pf::ObjectPtr(mediaControlChannel_)) : pf::Value();
    if (key == "mediaStatus") {
        auto status = mediaStatus();
        return status ? pf::Value(pf::ObjectPtr(status)) : pf::Value();
    }
    if (key == "currentItemIdx") return currentItemIdx();
    if (key == "repeatMode") return repeatMode();
    if (key == "streamDuration") return streamDuration_;
    if (key == "streamPosition") return streamPosition_;
    if (key == "playerState") return playerState_;
    if (key == "playerIdleReason") return playerIdleReason_;
    if (key == "mediaInformation") return mediaInformation_ ? pf::Value(pf::ObjectPtr(mediaInformation_)) : pf::Value();
    if (key == "deviceVolume") return deviceVolume_;
    if (key == "deviceMuted") return deviceMuted_;
    return pf::Observable::valueForKey(key);
}

std::vector<std::string> ChromecastDeviceController::keyPathsForValuesAffectingValueForKey(
    const std::string& key) const {
    // Dependencies form a chain: a new status in the channel changes mediaStatus, which in turn
    // changes currentItemIdx and repeatMode. Those two are computed by methods and have no
    // setValue call in this code.
    if (key == "mediaStatus") return {"mediaControlChannel.mediaStatus"};
    if (key == "currentItemIdx" || key == "repeatMode") return {"mediaStatus"};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}
