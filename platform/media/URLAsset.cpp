#include "platform/media/URLAsset.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>

namespace pf {

URLAsset::URLAsset(URLPtr url, bool precise) : url_(std::move(url)), precise_(precise) {}

std::shared_ptr<URLAsset> URLAsset::create(URLPtr url, bool preferPreciseDuration) {
    return std::shared_ptr<URLAsset>(new URLAsset(std::move(url), preferPreciseDuration));
}

bool URLAsset::classNamed(const std::string& name) {
    return name == "AVURLAsset" || name == "AVAssetImageGenerator";
}

void URLAsset::load() {
    {
        std::lock_guard lock(mutex_);
        if (loaded_) return;
        loaded_ = true;
        if (cancelled_ || !url_ || !url_->isFileURL()) return;
    }
    std::string path = url_->path();
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) != 0) return;
    MediaTime duration = MediaTime::indefiniteTime();
    int rotation = 0;
    bool hasVideo = false;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        if (context->duration != AV_NOPTS_VALUE && context->duration > 0) {
            // Microseconds on a 600-per-second scale, the platform's usual one for movies.
            duration = MediaTime::make(av_rescale(context->duration, 600, AV_TIME_BASE), 600);
        }
        int video = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream* stream = context->streams[i];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                hasVideo = true;
        }
        if (video >= 0) {
            AVStream* stream = context->streams[video];
            if (precise_ && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                duration = MediaTime::make(av_rescale_q(stream->duration, stream->time_base, AVRational{1, 600}), 600);
            const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
            if (matrix) {
                double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
                long degrees = std::lround(angle / 90.0) * 90 % 360;
                rotation = static_cast<int>(degrees < 0 ? degrees + 360 : degrees);
            }
        }
    }
    avformat_close_input(&context);
    std::lock_guard lock(mutex_);
    if (cancelled_) return;
    duration_ = duration;
    rotation_ = rotation;
    hasVideo_ = hasVideo;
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

void URLAsset::cancelLoading() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

bool URLAsset::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

}  // namespace pf
