/*
 * Decodes single video frames with FFmpeg and hands them to a handler as upright, size-limited
 * images. A request becomes one block on the generator's queue, which calls frameAt for one time
 * after another and reports each outcome before starting the next. Each frameAt call opens the
 * file afresh, so no decoder state carries over between times. The mutex guards only the cancel
 * flag; the size limit and the transform setting are read on the queue without it, so set them
 * before asking for frames.
 */
#include "platform/media/AssetImageGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Bitmap.h"

namespace pf {

namespace {

// Turns the pixels clockwise. In a 3 by 2 bitmap turned by 90, the top left pixel goes to row 0,
// column 1 of a 2 by 3 one, its top right. Any angle other than 0, 90 or 180 is handled as 270,
// and 0 returns the input itself, not a copy.
std::shared_ptr<Bitmap> rotate(const std::shared_ptr<Bitmap>& in, int degrees) {
    if (degrees == 0) return in;
    long w = in->width(), h = in->height();
    auto out = (degrees == 180) ? Bitmap::create(w, h) : Bitmap::create(h, w);
    for (long y = 0; y < h; ++y) {
        for (long x = 0; x < w; ++x) {
            std::uint32_t p = in->row(y)[x];
            if (degrees == 90)
                out->row(x)[h - 1 - y] = p;
            else if (degrees == 180)
                out->row(h - 1 - y)[w - 1 - x] = p;
            else
                out->row(w - 1 - x)[y] = p;
        }
    }
    out->setOpaque(in->isOpaque());
    return out;
}

}  // namespace

AssetImageGenerator::AssetImageGenerator(URLAssetPtr asset)
    : asset_(std::move(asset)), queue_(DispatchQueue::create("AssetImageGenerator")) {}

std::shared_ptr<AssetImageGenerator> AssetImageGenerator::create(URLAssetPtr asset) {
    // The constructor is private, so make_shared cannot reach it. The object must be owned by a
    // shared_ptr because requests call shared_from_this().
    return std::shared_ptr<AssetImageGenerator>(new AssetImageGenerator(std::move(asset)));
}

AssetImageGenerator::~AssetImageGenerator() = default;

// Both out pointers must be non-null: error is written on failure, actual only on success.
ImagePtr AssetImageGenerator::frameAt(MediaTime time, MediaTime* actual, ErrorPtr* error) {
    auto failed = [&](const std::string& why) {
        *error = Error::withDescription(kMediaErrorDomain, kMediaErrorDecodeFailed, why);
        return nullptr;
    };
    if (!asset_ || !asset_->URL() || !asset_->URL()->isFileURL()) return failed("no file");
    std::string path = asset_->URL()->path();
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return failed("cannot open");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format, nullptr) < 0) return failed("no stream info");
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0 || !codec) return failed("no video");
    AVStream* stream = format->streams[index];
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return failed("no decoder");
    double seconds = time.seconds();
    if (std::isnan(seconds)) seconds = 0;
    // The target is in the stream's own time units: 2.5 s is 1500 in a time base of 1/600.
    std::int64_t target =
        av_rescale_q(static_cast<std::int64_t>(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    // Decoding has to start at a keyframe, so this seeks to one at or before the target and the
    // loop below decodes forward from there.
    av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD);

    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> chosen(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    bool have = false;
    bool draining = false;
    // Takes the first frame at or after the target, not the nearest: with frames at 0, 20 and 40,
    // a target of 30 gives 40. Each earlier frame is kept in chosen until a later one replaces it,
    // so a time past the end gives the last frame.
    while (true) {
        int r = avcodec_receive_frame(decoder.get(), frame.get());
        if (r == 0) {
            std::int64_t pts = frame->best_effort_timestamp;
            // av_frame_move_ref overwrites its destination without freeing it, so the previous
            // frame is released first.
            av_frame_unref(chosen.get());
            av_frame_move_ref(chosen.get(), frame.get());
            have = true;
            if (pts == AV_NOPTS_VALUE || pts >= target) break;
            continue;
        }
        if (r == AVERROR_EOF) break;
        if (r != AVERROR(EAGAIN)) break;
        if (draining) break;
        if (av_read_frame(format, packet.get()) < 0) {
            // A null packet tells the decoder that the input has ended, so it gives out the frames
            // it still holds back and then reports AVERROR_EOF.
            avcodec_send_packet(decoder.get(), nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    if (!have || chosen->width <= 0 || chosen->height <= 0) return failed("no frame");

    int rotation = appliesTransform_ ? asset_->preferredRotation() : 0;
    bool swap = rotation == 90 || rotation == 270;
    double uprightW = swap ? chosen->height : chosen->width;
    double uprightH = swap ? chosen->width : chosen->height;
    double factor = 1;
    // The limit applies to the upright shape, and the 1.0 keeps small frames from being enlarged.
    // A 1920 by 1080 frame with rotation 90 is 1080 by 1920 upright; a limit of 540 by 540 gives
    // the factor 0.28125. It is scaled to 540 by 304 before rotation and ends as 304 by 540.
    if (maximumSize_.width > 0 && maximumSize_.height > 0)
        factor = std::min({1.0, maximumSize_.width / uprightW, maximumSize_.height / uprightH});
    long outW = std::max(1L, std::lround((swap ? uprightH : uprightW) * factor));
    long outH = std::max(1L, std::lround((swap ? uprightW : uprightH) * factor));
    SwsContext* sws = sws_getContext(chosen->width, chosen->height, static_cast<AVPixelFormat>(chosen->format),
                                     static_cast<int>(outW), static_cast<int>(outH), AV_PIX_FMT_BGRA, SWS_BICUBIC,
                                     nullptr, nullptr, nullptr);
    if (!sws) return failed("no scaler");
    auto bitmap = Bitmap::create(outW, outH);
    uint8_t* planes[1] = {bitmap->data()};
    int strides[1] = {static_cast<int>(bitmap->stride())};
    sws_scale(sws, chosen->data, chosen->linesize, 0, chosen->height, planes, strides);
    sws_freeContext(sws);
    bitmap->setOpaque(true);
    // A frame without a timestamp is reported at the asked time. Times are given in 600ths of a
    // second, rounded: 45045 in a time base of 1/90000 becomes 300, or 0.5 s.
    std::int64_t pts = chosen->best_effort_timestamp == AV_NOPTS_VALUE ? target : chosen->best_effort_timestamp;
    *actual = MediaTime::make(av_rescale_q(pts, stream->time_base, AVRational{1, 600}), 600);
    return Image::imageWithBitmap(rotate(bitmap, rotation));
}

void AssetImageGenerator::generateCGImagesAsynchronouslyForTimes(std::vector<MediaTime> times, Handler handler) {
    auto self = shared_from_this();
    // Capturing self keeps the generator alive until each time has been answered, even if the
    // caller drops it.
    queue_->async([self, times = std::move(times), handler = std::move(handler)] {
        for (const auto& time : times) {
            bool cancelled;
            {
                // The lock is released before decoding and before the handler runs, so a handler
                // may itself cancel. A frame already being decoded is still finished and reported.
                std::lock_guard lock(self->mutex_);
                cancelled = self->cancelled_;
            }
            if (cancelled) {
                if (handler) handler(time, nullptr, time, AssetImageGeneratorResult::Cancelled, nullptr);
                continue;
            }
            MediaTime actual = time;
            ErrorPtr error;
            auto image = self->frameAt(time, &actual, &error);
            if (handler)
                handler(time, image, actual,
                        image ? AssetImageGeneratorResult::Succeeded : AssetImageGeneratorResult::Failed, error);
        }
    });
}

void AssetImageGenerator::cancelAllCGImageGeneration() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}

void AssetImageGenerator::waitUntilDone() {
    // The empty block waits its turn behind the requests already queued, so its return means they
    // have been answered.
    queue_->sync([] {});
}

}  // namespace pf
