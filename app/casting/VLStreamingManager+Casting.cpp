/*
 * Sends a photo, song or video to the receiver in use: a connected Chromecast first, otherwise the
 * casting library's device in lgDevice_. The stream methods filter the item and choose the
 * receiver; for a library device they go through castToDevice, which may close what is showing, to
 * the cast method of that kind. That method clears the previous cast with prepareCast, and its
 * answer lands in castSucceeded, which stores session, control and description, or in castFailed,
 * which schedules the same call again until that kind's retries run out. The Chromecast path uses
 * loadMedia and none of these retries.
 */
#include <array>

#include "app/casting/ConnectableDevice+VLStreamingDeviceType.h"
#include "app/casting/MediaInfo+VLAdditions.h"
#include "app/casting/VLStreamingManager.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSString_VLPathAdditions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/system/Analytics.h"

namespace {

constexpr char kCastAnalyticsCategory[] = "Cast to";
constexpr char kCastAnalyticsChromecast[] = "Chromecast";
constexpr char kRokuSongMimeType[] = "audio/mp3";
constexpr char kM4VMimeType[] = "video/x-m4v";
constexpr char kRokuM4VMimeType[] = "video/m4v";
// A single space: some TVs show a placeholder for an empty subtitle.
constexpr char kTVEmptySubtitle[] = " ";

// Retries so far, per kind of media, for the whole process (main thread only).
std::array<long, 3> gCastRetryCounts{};

// The kind's numeric value is the index here and in the text tables of castFailed, so the kinds
// must stay 0 to 2 in the order photo, song, video.
long& retryCounter(VLCastMediaKind kind) {
    return gCastRetryCounts[static_cast<std::size_t>(kind)];
}

// A missing key and a value that is not a string both give nullopt, so callers need no type check
// of their own.
std::optional<std::string> songText(const pf::Dictionary& song, const char* key) {
    const auto& v = song[key];
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}

/// "Artist - Album", or the one present, or none.
std::optional<std::string> songSubtitle(const pf::Dictionary& song) {
    const auto artist = songText(song, kVLMusicItemArtist);
    const auto album = songText(song, kVLMusicItemAlbum);
    // An empty string counts as absent: an empty artist with the album "Live" gives "Live", not "
    // - Live".
    const bool hasArtist = !isNilOrEmpty(artist), hasAlbum = !isNilOrEmpty(album);
    if (hasArtist && hasAlbum) return pf::format("%@ - %@", *artist, *album);
    if (hasArtist) return artist;
    if (hasAlbum) return album;
    return std::nullopt;
}

// Castable is decided by the item's runtime type; a null item fails both casts and gives false.
bool isCastablePhoto(const std::shared_ptr<VLBaseItem>& item) {
    return std::dynamic_pointer_cast<VLPhotoItem>(item) || std::dynamic_pointer_cast<VLMomentsDateItem>(item);
}

}  // namespace

long VLStreamingManager::castRetryCount(VLCastMediaKind kind) {
    return retryCounter(kind);
}

void VLStreamingManager::resetCastRetryCounts() {
    // Apart from this, a counter goes back to zero only in castSucceeded and when castFailed gives
    // up.
    gCastRetryCounts.fill(0);
}

// ---- Addresses and types

std::shared_ptr<pf::URL> VLStreamingManager::URLForCastingMedia(const std::string& relativePath) const {
    // Without an external address the path is resolved by the helper for relative paths; with one,
    // that address becomes the base of the URL, over plain http.
    if (isNilOrEmpty(externalZRVIP_)) return quillonAbsoluteURLForRelativePath(relativePath);
    return pf::URL::URLWithString(relativePath, pf::URL::URLWithString("http://" + *externalZRVIP_));
}

// An extension without a known type gives an empty string, which is passed on to the receiver as
// the type.
std::string VLStreamingManager::mimeTypeFor(const std::string& path) const {
    return vl_MIMETypeFromFilePathExtension(path).value_or("");
}

// ---- Analytics

void VLStreamingManager::sendCastAnalytics(const std::string& chromecastScreen, const std::string& deviceScreenFormat,
                                           const std::string& chromecastLine, const std::string& deviceLine) {
    // The receiver is worked out again here with the same precedence as in the stream methods, so
    // the event names the one that was really chosen. For a library device the model name fills
    // the format: a model "X" and "%@,Music" report the screen "X,Music".
    const bool chromecast = chromecast_->isConnected();
    const std::string model = chromecast || !lgDevice_ ? std::string() : lgDevice_->modelName();
    const std::string action = chromecast ? std::string(kCastAnalyticsChromecast) : model;
    const std::string screen = chromecast ? chromecastScreen : pf::format(deviceScreenFormat.c_str(), model);
    if (auto tracker = neighbours_->googleDataFormatTracker())
        tracker->sendEvent(kCastAnalyticsCategory, action, neighbours_->googleAnalyticsDescriptionForScreen(screen),
                           std::nullopt);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Google Analytics Event:\n%@",
              chromecast ? chromecastLine : deviceLine);
}

// ---- Casting to a device of the casting library

void VLStreamingManager::prepareCast(bool resetPosition, double position) {
    // A retry still waiting belongs to the previous cast; left alone, it would fire later and
    // replace the new medium with the old one.
    if (auto timer = retryTimer_.lock()) timer->invalidate();
    retryTimer_.reset();
    // Dropping the control also ends its subscriptions, so late reports about the previous medium
    // cannot overwrite the state of the new one.
    setMediaControl(nullptr);
    streamingMediaInfo_.reset();
    // Photos pass false, as they have no position, and the position argument is then ignored. For
    // songs and videos the update dates go too, so that streamPosition asks the receiver afresh
    // instead of extrapolating from the previous medium.
    if (resetPosition) {
        lastRealUpdateDate_.reset();
        lastEstimatedUpdateDate_.reset();
        setLGDeviceStreamPosition(position);
    }
}

void VLStreamingManager::castSucceeded(VLCastMediaKind kind, const pf::LaunchSessionPtr& session,
                                       const pf::MediaControlPtr& control, const pf::MediaInfoPtr& media,
                                       std::shared_ptr<pf::URL> thumbnail) {
    // The next failure of this kind starts again with the full number of retries.
    retryCounter(kind) = 0;
    launchSession_ = session;
    setMediaControl(control);
    // The description is built from the media object that was sent, so it is there even if the
    // receiver never reports what it shows.
    streamingMediaInfo_ =
        std::make_shared<VLStreamingMediaInfo>(media->title(), media->mediaDescription(), std::move(thumbnail),
                                               std::vector<pf::ObjectPtr>{}, media->mimeType());
    // Posted without a dictionary, unlike in postPlayState, so a listener must cope with the play
    // state key being absent.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLStreamingDevicePlayStateChanged);
}

void VLStreamingManager::castFailed(VLCastMediaKind kind, std::function<void()> again) {
    long& count = retryCounter(kind);
    // The count holds the retries already scheduled. If the limit were 3, the first three failures
    // would schedule retries 1, 2 and 3, and the fourth would find the count at 3, above 2, and
    // give up.
    if (count > kVLStreamingMaxCastRetries - 1) {
        count = 0;
        // The receiver would not take it: the user hears so, rather than nothing.
        static constexpr const char* kGaveUp[] = {"The photo could not be cast.", "The song could not be cast.",
                                                  "The video could not be cast."};
        displayCastToastWithMessage(VLLocalizedString(kGaveUp[static_cast<std::size_t>(kind)]));
        // For a song the end is also announced as the finished state, stored first and then
        // posted, so a listener that follows the play state is not left waiting for a song that
        // will not start.
        if (kind == VLCastMediaKind::Song) {
            setLGDevicePlayState(VLStreamingPlayStateFinished);
            pf::NotificationCenter::defaultCenter()->postNotificationName(
                kVLStreamingDevicePlayStateChanged, nullptr,
                pf::Dictionary{{kVLStreamingDevicePlayState, static_cast<long>(VLStreamingPlayStateFinished)}});
        }
        return;
    }
    static constexpr const char* kRetryLines[] = {"Try to stream photo again: #%ld", "Try to stream song again: #%ld",
                                                  "Try to stream video again: #%ld"};
    // The count is still the old one at this point, hence the added one: the first retry is logged
    // as #1.
    VLFileLog(VLLogLevelDebug, VLLogContextSys, kRetryLines[static_cast<std::size_t>(kind)], count + 1);
    ++count;
    // The timer is kept only weakly in retryTimer_, which is enough for prepareCast and
    // stopCastMedia to cancel it. When it fires, the same cast method runs again; prepareCast
    // leaves the counter alone, so the count survives from one attempt to the next.
    auto timer = pf::Timer::scheduledTimer(kVLStreamingCastRetryInterval, false,
                                           [again = std::move(again)](pf::Timer&) { again(); });
    retryTimer_ = timer;
}

// Runs the given cast at once or, for a Netcast TV that is known to show something, after the
// closing has succeeded. The callback may therefore run after the caller has returned.
void VLStreamingManager::castToDevice(const std::function<void()>& cast) {
    if (!lgDevice_) return;
    if (streamingDeviceType(*lgDevice_) != VLStreamingDeviceTypeNetcastTV || !streamingMediaInfo_) {
        cast();
        return;
    }
    // A Netcast TV shows one thing at a time: what it shows is closed first.
    auto player = lgDevice_->mediaPlayer();
    if (!player) return;
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    // This needs the session of the previous cast, which launchSession_ still holds because
    // castSucceeded replaces it only once the new cast is accepted.
    player->closeMedia(
        launchSession_,
        [weak, cast] {
            if (weak.lock()) cast();
        },
        nullptr);
}

// Also entered from the retry timer and after a Netcast closing, when the device may have gone in
// the meantime; that is why the device and its player are checked again here, as in the song and
// video versions.
void VLStreamingManager::castPhotoToDevice(const std::shared_ptr<VLBaseItem>& photo) {
    if (!lgDevice_) return;
    auto player = lgDevice_->mediaPlayer();
    if (!player) return;
    prepareCast(false, 0);
    const auto path = photo->url().value_or("");
    auto url = URLForCastingMedia(path);
    auto media = mediaInfoWithUrl(url, photo->title(), photo->extensionName(), mimeTypeFor(path));
    auto thumbnail = URLForCastingMedia(photo->thumbUrl().value_or(""));
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    player->displayImage(
        media,
        [weak, media, thumbnail](const pf::LaunchSessionPtr& session, const pf::MediaControlPtr& control) {
            if (auto self = weak.lock())
                self->castSucceeded(VLCastMediaKind::Photo, session, control, media, thumbnail);
        },
        [weak, photo](const pf::ErrorPtr&) {
            // The answer can come after the manager is gone, so both callbacks hold it weakly,
            // while the photo is held strongly to be there for a retry.
            auto self = weak.lock();
            if (!self) return;
            self->streamingMediaInfo_.reset();
            self->castFailed(VLCastMediaKind::Photo, [weak, photo] {
                if (auto again = weak.lock()) again->castPhotoToDevice(photo);
            });
        });
}

void VLStreamingManager::castSongToDevice(const pf::Dictionary& song, double startTime) {
    if (!lgDevice_) return;
    auto player = lgDevice_->mediaPlayer();
    if (!player) return;
    // The start time becomes the known position straight away, so observers see it before the
    // receiver has reported one.
    prepareCast(true, startTime);
    auto url = URLForCastingMedia(songText(song, kVLBaseItemUrl).value_or(""));
    // The type is looked up from the absolute address; if no URL could be made, the lookup runs on
    // an empty string.
    const std::string address = url ? url->absoluteString() : std::string();
    // A Roku device is given one fixed type for every song, whatever the extension of the file.
    const std::string mime = isRokuDevice(*lgDevice_) ? std::string(kRokuSongMimeType) : mimeTypeFor(address);
    auto media =
        mediaInfoWithUrl(url, songText(song, kVLBaseItemTitle), songSubtitle(song).value_or(kTVEmptySubtitle), mime);
    const auto thumbPath = songText(song, kVLBaseItemThumbUrl);
    // A song without a cover leaves this null, and the same null then goes into the stored
    // description.
    std::shared_ptr<pf::URL> thumbnail = isNilOrEmpty(thumbPath) ? nullptr : URLForCastingMedia(*thumbPath);
    media->addImage(std::make_shared<pf::ImageInfo>(thumbnail, pf::ImageInfo::Type::Thumbnail));
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    player->playMedia(
        media, false,
        [weak, media, thumbnail](const pf::LaunchSessionPtr& session, const pf::MediaControlPtr& control) {
            if (auto self = weak.lock()) self->castSucceeded(VLCastMediaKind::Song, session, control, media, thumbnail);
        },
        [weak, song, startTime](const pf::ErrorPtr&) {
            auto self = weak.lock();
            if (!self) return;
            self->streamingMediaInfo_.reset();
            // The start time travels with the song, so a retry begins at the position first asked
            // for.
            self->castFailed(VLCastMediaKind::Song, [weak, song, startTime] {
                if (auto again = weak.lock()) again->castSongToDevice(song, startTime);
            });
        });
}

void VLStreamingManager::castVideoToDevice(const std::shared_ptr<VLVideoItem>& video) {
    if (!lgDevice_) return;
    auto player = lgDevice_->mediaPlayer();
    if (!player) return;
    prepareCast(true, 0);
    auto url = URLForCastingMedia(video->url().value_or(""));
    std::string mime = mimeTypeFor(url ? url->absoluteString() : std::string());
    // Only this one type is renamed for Roku; any other type, and any other device, gets the
    // looked-up type unchanged.
    if (isRokuDevice(*lgDevice_) && mime == kM4VMimeType) mime = kRokuM4VMimeType;
    auto media = mediaInfoWithUrl(url, video->title(), video->extensionName(), mime);
    auto thumbnail = URLForCastingMedia(video->thumbUrl().value_or(""));
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    player->playMedia(
        media, false,
        [weak, media, thumbnail](const pf::LaunchSessionPtr& session, const pf::MediaControlPtr& control) {
            if (auto self = weak.lock())
                self->castSucceeded(VLCastMediaKind::Video, session, control, media, thumbnail);
        },
        [weak, video](const pf::ErrorPtr&) {
            auto self = weak.lock();
            if (!self) return;
            self->streamingMediaInfo_.reset();
            self->castFailed(VLCastMediaKind::Video, [weak, video] {
                if (auto again = weak.lock()) again->castVideoToDevice(video);
            });
        });
}

// ---- The casting operations

void VLStreamingManager::castPhoto(const std::shared_ptr<VLBaseItem>& photo) {
    // Shared by streamPhoto and streamMomentsPhoto. A Chromecast takes any item given here, while
    // the library device takes only the types isCastablePhoto accepts; a refused item, or no
    // receiver at all, returns before the analytics event.
    if (chromecast_->isConnected()) {
        const auto path = photo->url().value_or("");
        chromecast_->loadMedia(URLForCastingMedia(path), URLForCastingMedia(photo->thumbUrl().value_or("")),
                               photo->title(), photo->extensionName(), mimeTypeFor(path), 0, true);
    } else if (lgDevice_) {
        if (!isCastablePhoto(photo)) return;
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        castToDevice([weak, photo] {
            if (auto self = weak.lock()) self->castPhotoToDevice(photo);
        });
    } else {
        return;
    }
    // Reported once the cast is handed over, not when it succeeds. Retries re-enter
    // castPhotoToDevice below this point, so they add no further events.
    sendCastAnalytics("Chromecast,Moments Photos", "%@,Moments Photos", "Stream Moments Photos via Chromecast",
                      "Stream Moments Photos via Roku/LG");
}

void VLStreamingManager::streamPhoto(const std::shared_ptr<VLBaseItem>& photo) {
    // Items of the phone's photo library and local content are skipped silently;
    // streamMomentsPhoto checks for null only.
    if (!photo || photo->isLibraryAsset() || photo->isLocalContentItem()) return;
    castPhoto(photo);
}

void VLStreamingManager::streamMomentsPhoto(const std::shared_ptr<VLMomentsDateItem>& photo) {
    if (!photo) return;
    castPhoto(photo);
}

void VLStreamingManager::streamSong(const std::optional<pf::Dictionary>& songOrNone, double startTime) {
    if (!songOrNone || (*songOrNone)[kVLBaseItemIsLocalContent].boolValue()) return;
    const pf::Dictionary& song = *songOrNone;
    if (chromecast_->isConnected()) {
        auto url = URLForCastingMedia(songText(song, kVLBaseItemUrl).value_or(""));
        const auto thumbPath = songText(song, kVLBaseItemThumbUrl);
        // Unlike castSongToDevice, this passes a missing subtitle on as missing rather than as a
        // single space.
        chromecast_->loadMedia(url, isNilOrEmpty(thumbPath) ? nullptr : URLForCastingMedia(*thumbPath),
                               songText(song, kVLBaseItemTitle), songSubtitle(song),
                               mimeTypeFor(url ? url->absoluteString() : std::string()), startTime, true);
        sendCastAnalytics("Chromecast,Music", "%@,Music", "Stream Music via Chromecast", "Stream Music via Roku/LG");
    } else if (lgDevice_) {
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        castToDevice([weak, song, startTime] {
            if (auto self = weak.lock()) self->castSongToDevice(song, startTime);
        });
        sendCastAnalytics("Chromecast,Music", "%@,Music", "Stream Music via Chromecast", "Stream Music via Roku/LG");
    }
    // If the dictionary cannot be made into an item, the dictionary itself is passed on for the
    // view count.
    auto item = VLBaseItem::itemWithDictionary(song);
    neighbours_->incViewCountOfItem(item ? pf::Value(item) : pf::Value(song));
}

void VLStreamingManager::streamVideo(const std::shared_ptr<VLVideoItem>& video) {
    if (!video || video->isLocalContentItem() || video->isLibraryAsset()) return;
    if (chromecast_->isConnected()) {
        const auto path = video->url().value_or("");
        // A Chromecast starts at the progress looked up for the video, whereas castVideoToDevice
        // sets the position to 0.
        chromecast_->loadMedia(URLForCastingMedia(path), URLForCastingMedia(video->thumbUrl().value_or("")),
                               video->title(), video->extensionName(), mimeTypeFor(path),
                               neighbours_->checkForProgressForVideoItem(*video), true);
        sendCastAnalytics("Chromecast,Video", "%@,Video", "Stream Video via Chromecast", "Stream Video via Roku/LG");
    } else if (lgDevice_) {
        std::weak_ptr<VLStreamingManager> weak = weak_from_this();
        castToDevice([weak, video] {
            if (auto self = weak.lock()) self->castVideoToDevice(video);
        });
        sendCastAnalytics("Chromecast,Video", "%@,Video", "Stream Video via Chromecast", "Stream Video via Roku/LG");
    }
    neighbours_->incViewCountOfItem(pf::Value(std::static_pointer_cast<VLBaseItem>(video)));
}
