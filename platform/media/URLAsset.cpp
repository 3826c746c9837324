/*
 * Reads a container's header through FFmpeg and keeps its duration, rotation, video-track flag and
 * error. The blocking getters go through load(), which reads at most once per asset: running_
 * marks a read under way, and loaded_ or cancelled_ a settled one. The reading itself happens
 * without mutex_, so status queries and cancelling work meanwhile. The encryption check opens a
 * source of its own and keeps no result.
 */
#include "platform/media/URLAsset.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <condition_variable>

#include "platform/foundation/Activity.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/detail/MediaSource.h"

namespace pf {

namespace {

/// Packets looked at for encryption information before the media counts as clear.
constexpr int kAssetProtectionPackets = 64;

// Shared by every asset, so a finished load also wakes waiters of other assets, which recheck
// their own running_. It is never deleted, so threads still waiting at exit do not lose it.
std::condition_variable& assetLoadFinished() {
    static auto* cv = new std::condition_variable;
    return *cv;
}

}  // namespace

// Lets cancelLoading() reach the source that load() is reading from on another thread.
struct URLAsset::Load {
    std::unique_ptr<detail::MediaSource> source;
};

URLAsset::URLAsset(URLPtr url, bool precise) : url_(std::move(url)), precise_(precise) {}

URLAsset::~URLAsset() = default;

std::shared_ptr<URLAsset> URLAsset::create(URLPtr url, bool preferPreciseDuration) {
    return std::shared_ptr<URLAsset>(new URLAsset(std::move(url), preferPreciseDuration));
}

bool URLAsset::classNamed(const std::string& name) {
    return name == "AVURLAsset" || name == "AVAssetImageGenerator";
}

void URLAsset::load() {
    std::shared_ptr<Load> load;
    {
        std::unique_lock lock(mutex_);
        // Another thread reading the same asset: its answer is this one's.
        const std::function<bool()> settled = [this] { return !running_; };
        Activity::wait(lock, assetLoadFinished(), settled);
        // A failed read sets loaded_ too, so it is not tried again.
        if (loaded_ || cancelled_) return;
        load = running_ = std::make_shared<Load>();
        // Created under the same lock that sets running_, so cancelLoading() never finds a load
        // without its source.
        load->source = std::make_unique<detail::MediaSource>(url_, nullptr);
    }
    ErrorPtr error;
    AVFormatContext* context = load->source->openFormat(&error);
    const bool opened = context != nullptr;
    MediaTime duration = MediaTime::indefiniteTime();
    int rotation = 0;
    bool hasVideo = false;
    if (context) {
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
            // Microseconds on a 600-per-second scale, the platform's usual one for movies.
            duration = MediaTime::make(av_rescale(context->duration, 600, AV_TIME_BASE), 600);
        }
        int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                hasVideo = true;
        }
        if (video >= 0) {
            AVStream* stream = context->streams[video];
            // The video stream's own duration replaces the container's when precision was asked
            // for: 450000 at 1/90000 becomes 3000/600, 5 seconds.
            if (precise_ && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                duration = MediaTime::make(av_rescale_q(stream->duration, stream->time_base, AVRational{1, 600}), 600);
            const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
            if (matrix) {
                // FFmpeg gives the angle counterclockwise, hence the minus sign. It is then
                // rounded to a quarter turn and brought into 0 to 270: 90 from FFmpeg becomes -90,
                // then 270.
                double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
                long degrees = std::lround(angle / 90.0) * 90 % 360;
                rotation = static_cast<int>(degrees < 0 ? degrees + 360 : degrees);
            }
        }
        load->source->closeFormat(context);
    }
    std::lock_guard lock(mutex_);
    running_.reset();
    // Waiters wake here but cannot take mutex_ until the results below are stored.
    assetLoadFinished().notify_all();
    // A cancel during the read wins: its results are dropped and the fields keep their defaults.
    if (cancelled_) return;
    loaded_ = true;
    duration_ = duration;
    rotation_ = rotation;
    hasVideo_ = hasVideo;
    error_ = opened ? nullptr : (error ? error : Error::create(kMediaErrorDomain, kMediaErrorUnknown));
}

MediaTime URLAsset::duration() {
    load();
    std::lock_guard lock(mutex_);
    return duration_;
}

int URLAsset::preferredRotation() {
    load();
    std::lock_guard lock(mutex_);
    return rotation_;
}

bool URLAsset::hasVideoTrack() {
    load();
    std::lock_guard lock(mutex_);
    return hasVideo_;
}

void URLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler) {
    (void)keys;
    // Keeps the asset alive until the background load and the handler have run.
    auto self = shared_from_this();
    DispatchQueue::global().async([self, handler = std::move(handler)] {
        self->load();
        if (handler) handler();
    });
}

KeyValueStatus URLAsset::statusOfValueForKey(const std::string& key, ErrorPtr* error) const {
    std::lock_guard lock(mutex_);
    if (key != "duration") return KeyValueStatus::Unknown;
    // Checked before cancelled_, so an asset cancelled after loading still reports Loaded or
    // Failed.
    if (loaded_) {
        if (error_ && error) *error = error_;
        return error_ ? KeyValueStatus::Failed : KeyValueStatus::Loaded;
    }
    if (cancelled_) return KeyValueStatus::Cancelled;
    return running_ ? KeyValueStatus::Loading : KeyValueStatus::Unknown;
}

void URLAsset::cancelLoading() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    // running_ stays set until load() returns from the source and clears it, so waiters are
    // released there, not here.
    if (running_) running_->source->abort();
}

bool URLAsset::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool URLAsset::hasProtectedContent() {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
    }
    detail::MediaSource source(url_, nullptr);
    AVFormatContext* context = source.openFormat(nullptr);
    if (!context) return false;
    bool found = false;
    // Stream headers are checked first; packets are read only if they show nothing, up to the
    // limit, the end of the media or a read error.
    for (unsigned i = 0; i < context->nb_streams && !found; ++i)
        found = av_stream_get_side_data(context->streams[i], AV_PKT_DATA_ENCRYPTION_INIT_INFO, nullptr) != nullptr;
    AVPacket* packet = av_packet_alloc();
    for (int n = 0; !found && n < kAssetProtectionPackets && av_read_frame(context, packet) >= 0; ++n) {
        found = av_packet_get_side_data(packet, AV_PKT_DATA_ENCRYPTION_INFO, nullptr) != nullptr;
        // Each packet read holds a reference that must be released before the next read reuses the
        // packet.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    source.closeFormat(context);
    return found;
}

}  // namespace pf
