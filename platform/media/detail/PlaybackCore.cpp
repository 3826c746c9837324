/*
 * Plays one media resource on a thread of its own, which opens the demuxer, decodes packets into
 * timed chunks of samples and pictures, and hands these on as the clock reaches them. The position
 * is not counted up but computed from an anchor (a position and the clock time it held at) and the
 * rate, so whatever changes either must set the anchor anew. Decoding appends to the queues,
 * rendering takes from them up to the due position, and time cannot pass the decoded end. One
 * mutex guards this state; it is released while the demuxer reads, because a waiting read calls
 * back into the waiter methods, which lock it.
 */
#include "platform/media/detail/PlaybackCore.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Activity.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/Bitmap.h"

namespace pf::detail {

namespace {

constexpr int kSinkSampleRate = AudioOutput::kSampleRate;
/// Decoding starts again when less than this is decoded ahead of the time...
constexpr double kCoreRefillBelow = 2.0;
/// ...and goes on until this much is.
constexpr double kCoreRefillUpTo = 3.0;
// Positions come from floating-point clock arithmetic and may land just short of a boundary they
// are meant to be on. With an interval of 0.5, position 0.99999999995 divides to 1.9999999999, and
// the slack lifts it to index 2 instead of 1.
constexpr double kCoreBoundarySlack = 1e-9;
/// While the sound device listens, samples go to it in slices this long.
constexpr double kCoreAudioSlice = 0.02;
/// Decoded pictures a view's item holds ahead (about a second of a movie)...
constexpr std::size_t kCoreMaxHeldPictures = 30;
/// ...unless less than this is decoded ahead: a file whose video runs far
/// ahead of its audio still plays.
constexpr double kCoreMinAheadWithPictures = 0.3;

// The deleter of the shared pointers that hold pictures. av_frame_free clears the pointer it is
// given, which here is only the parameter's own copy.
void freeHeldPicture(AVFrame* frame) {
    av_frame_free(&frame);
}

}  // namespace

// MARK: - Time observers

long TimeObserverList::add(double interval, std::shared_ptr<DispatchQueue> queue, Block block) {
    std::lock_guard lock(mutex_);
    const long id = nextId_++;
    // An interval of zero or less becomes half a second, as the interval is divided by later. The
    // last index starts at -1, which no position from 0 up can give, so the first report reaches a
    // new entry.
    entries_.push_back(Entry{id, interval > 0 ? interval : 0.5, std::move(queue),
                             std::make_shared<Block>(std::move(block)), std::make_shared<std::atomic<bool>>(true), -1});
    return id;
}

// The flag is cleared before the entry goes, so that a call already queued but not yet begun does
// nothing when it runs. A block that is running is not waited for, and an unknown id changes
// nothing.
void TimeObserverList::remove(long id) {
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->id != id) continue;
        it->alive->store(false);
        entries_.erase(it);
        return;
    }
}

double TimeObserverList::nextBoundaryAfter(double position) const {
    std::lock_guard lock(mutex_);
    double next = std::numeric_limits<double>::infinity();
    for (const auto& e : entries_) {
        const double index = std::floor(position / e.interval + kCoreBoundarySlack);
        next = std::min(next, (index + 1) * e.interval);
    }
    return next;
}

// Calls an entry when the position has moved into another interval, forwards or back: with 0.5,
// going from 1.2 to 1.7 calls it, from 1.6 to 1.9 does not. A jump over several boundaries makes
// one call. `force` calls every entry.
void TimeObserverList::reached(double position, bool force) {
    std::lock_guard lock(mutex_);
    const MediaTime time = MediaTime::makeWithSeconds(position, 600);
    for (auto& e : entries_) {
        const long index = static_cast<long>(std::floor(position / e.interval + kCoreBoundarySlack));
        if (!force && index == e.lastIndex) continue;
        e.lastIndex = index;
        auto block = e.block;
        auto alive = e.alive;
        // Captures the shared block and flag, not the entry, which may be erased or moved within
        // the vector before the queue gets to run this.
        auto run = [block, alive, time] {
            if (alive->load()) (*block)(time);
        };
        if (e.queue)
            e.queue->async(std::move(run));
        else
            DispatchQueue::main().async(std::move(run));
    }
}

// MARK: - Decoding state

struct PlaybackCore::Decoder {
    // Not freed by the destructor: it has to go back through the source's closeFormat before the
    // Decoder is dropped.
    AVFormatContext* format = nullptr;
    // -1 stands for no playable stream of the kind; open() also puts it back to -1 when no decoder
    // can be opened, so an index and its context agree.
    int audioIndex = -1;
    int videoIndex = -1;
    AVCodecContext* audio = nullptr;
    AVCodecContext* video = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::uint8_t> sampleBuffer;
    // The time in seconds at which the file's own timestamps begin. It is taken off each
    // timestamp, and added again for a seek, so that positions count from 0.
    double startOffset = 0;
    // Where the next frame is taken to start if it carries no timestamp: the end of the one
    // before, or the target after a seek.
    double audioNext = 0;
    double videoNext = 0;
    MediaTime duration = MediaTime::indefiniteTime();

    ~Decoder() {
        swr_free(&resampler);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }
};

namespace {

// Null when there is no decoder for the codec or it refuses the stream's parameters. The caller
// owns the context.
AVCodecContext* openPlaybackDecoder(AVStream* stream) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    // The codec parameters do not carry the unit of the packets' timestamps, so the decoder has to
    // be told it separately.
    context->pkt_timebase = stream->time_base;
    return context;
}

ErrorPtr playbackMediaError(long code, const char* text) {
    return Error::create(kMediaErrorDomain, code, Dictionary{{kLocalizedDescriptionKey, std::string(text)}});
}

}  // namespace

// MARK: - Life

PlaybackCore::PlaybackCore(URLPtr url, PlaybackEvents events, std::shared_ptr<TimeObserverList> observers, double start,
                           double rate)
    : url_(std::move(url)),
      events_(std::move(events)),
      observers_(observers ? std::move(observers) : std::make_shared<TimeObserverList>()),
      counters_(std::make_shared<MediaSourceCounters>()),
      source_(std::make_unique<MediaSource>(url_, counters_, this)),
      rate_(rate),
      anchorPosition_(std::max(0.0, start)),
      decodedEnd_(std::max(0.0, start)),
      loadedStart_(std::max(0.0, start)),
      dropBefore_(std::max(0.0, start)),
      lastTick_(std::max(0.0, start)) {
    // Counted as busy from here, so that a test settling meanwhile waits for the thread.
    Activity::addQueued();
    // Started in the body, after the initialisers, because run() uses what they set at once.
    thread_ = std::thread([this] {
        Activity::adoptQueued();
        run();
        Activity::end();
    });
}

PlaybackCore::~PlaybackCore() {
    {
        // The flag and the abort are set under one lock. The loop checks the flag before it
        // resumes the source under that same lock, so a pending seek cannot undo this abort. The
        // abort is needed because the thread may be inside a read, where it does not watch cv_.
        std::lock_guard lock(mutex_);
        stop_ = true;
        source_->abort();
        cv_.notify_all();
    }
    // The thread uses everything released below, so it must be over first. For the same reason the
    // core must not be destroyed on its own thread, for instance from one of its events: it would
    // join itself.
    thread_.join();
    if (decoder_ && decoder_->format) source_->closeFormat(decoder_->format);
    decoder_.reset();
    if (audioStream_) AudioOutput::shared().close(audioStream_);
    sws_freeContext(pictureScaler_);
}

bool PlaybackCore::open(ErrorPtr* error) {
    // Built aside and moved into decoder_ only when complete, so that decoder_ is either null or
    // ready to use. Failures after the format is open close it by hand; the destructor frees the
    // rest.
    auto d = std::make_unique<Decoder>();
    d->format = source_->openFormat(error);
    if (!d->format) return false;
    AVFormatContext* f = d->format;
    d->audioIndex = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    d->videoIndex = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // An attached picture is cover art, one still image, and would otherwise make a sound file
    // look like a movie.
    if (d->videoIndex >= 0 && (f->streams[d->videoIndex]->disposition & AV_DISPOSITION_ATTACHED_PIC))
        d->videoIndex = -1;
    if (d->audioIndex >= 0) {
        d->audio = openPlaybackDecoder(f->streams[d->audioIndex]);
        // A stream that cannot be decoded counts as absent, so that the other one still plays.
        if (!d->audio) d->audioIndex = -1;
    }
    if (d->videoIndex >= 0) {
        d->video = openPlaybackDecoder(f->streams[d->videoIndex]);
        if (!d->video) d->videoIndex = -1;
    }
    if (d->audioIndex < 0 && d->videoIndex < 0) {
        if (error) *error = playbackMediaError(kMediaErrorMediaDataNotFound, "The media has nothing to play.");
        source_->closeFormat(d->format);
        return false;
    }
    if (d->audio) {
        AVChannelLayout in{};
        // Some streams tell only how many channels they have. The default layout for that count,
        // mono at least, then stands in, since mixing down to two channels needs to know which
        // channel is which.
        if (d->audio->ch_layout.nb_channels > 0 && d->audio->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&in, &d->audio->ch_layout);
        else
            av_channel_layout_default(&in, std::max(1, d->audio->ch_layout.nb_channels));
        AVChannelLayout out{};
        av_channel_layout_default(&out, 2);
        const int made = swr_alloc_set_opts2(&d->resampler, &out, AV_SAMPLE_FMT_S16, kSinkSampleRate, &in,
                                             d->audio->sample_fmt, d->audio->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(d->resampler) < 0) {
            if (error) *error = playbackMediaError(kMediaErrorDecodeFailed, "The audio cannot be converted.");
            source_->closeFormat(d->format);
            return false;
        }
    }
    d->frame = av_frame_alloc();
    d->packet = av_packet_alloc();
    // In units of AV_TIME_BASE (a microsecond): 1400000 gives 1.4, and a frame stamped 1.4 s then
    // plays at position 0.
    d->startOffset = f->start_time != AV_NOPTS_VALUE ? static_cast<double>(f->start_time) / AV_TIME_BASE : 0.0;
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0) d->duration = MediaTime::make(f->duration, AV_TIME_BASE);
    decoder_ = std::move(d);
    return true;
}

void PlaybackCore::run() {
    ErrorPtr error;
    double start = 0;
    {
        // The player may change the rate (and so the anchor) while the media opens.
        std::lock_guard lock(mutex_);
        start = anchorPosition_;
    }
    // Opened without the lock, since reading may wait and the waiter methods take it.
    bool opened = open(&error);
    if (opened && start > 0) doSeek(start);
    {
        std::lock_guard lock(mutex_);
        if (!opened) {
            failed_ = true;
            if (!stop_) {
                if (!error) error = playbackMediaError(kMediaErrorUnknown, "The media cannot be played.");
                // Events raised with the lock held, as here, must not call back into the core: the
                // mutex is not recursive.
                if (events_.failed) events_.failed(error);
            }
        } else {
            ready_ = true;
            // Time begins to run here, so that what opening took is not counted as played.
            anchorTime_ = Clock::current().now();
            forceTick_ = true;
            if (events_.ready) events_.ready(decoder_->duration);
        }
        progress_.notify_all();
    }
    std::unique_lock lock(mutex_);
    bool refilling = true;
    for (;;) {
        if (stop_) break;
        // Seeks asked for before the thread gets here merge into one: the last target wins, and
        // all the callbacks are called after it. They run without the lock and so may use the
        // core. After a failed opening they get false.
        if (pendingSeek_) {
            const double target = *pendingSeek_;
            pendingSeek_.reset();
            auto done = std::move(seekDone_);
            seekDone_.clear();
            source_->resume();
            lock.unlock();
            if (decoder_) doSeek(target);
            for (auto& d : done)
                if (d) d(decoder_ != nullptr);
            lock.lock();
            refilling = true;
            continue;
        }
        const TimeInterval now = Clock::current().now();
        renderLocked(now, true);
        // Showing a picture releases the lock, so the state has to be looked at afresh.
        if (showDuePicture(lock)) continue;
        if (ready_ && !failed_ && !eof_) {
            const double ahead = decodedEnd_ - positionLocked(now);
            // Two thresholds keep decoding from starting and stopping at each frame: it fills up
            // to 3 s ahead, rests at 2.4 s and starts again at 2 s. The slack matters because
            // deadlineLocked wakes the thread exactly at 2 s; a rounding error above that, and the
            // wake-up would pass unused.
            if (ahead < kCoreRefillBelow + kCoreBoundarySlack) refilling = true;
            if (refilling && ahead < kCoreRefillUpTo && !picturesFullLocked(ahead)) {
                lock.unlock();
                decodeStep();
                lock.lock();
                continue;
            }
            refilling = false;
        }
        // No wake-up is lost by clearing this here: the lock has been held since the state was
        // read above, and the wait releases it.
        wake_ = false;
        const TimeInterval deadline = deadlineLocked(now);
        const std::function<bool()> woken = [this] {
            return stop_ || wake_ || pendingSeek_.has_value() || duePicture_ != nullptr;
        };
        Activity::wait(lock, cv_, woken, deadline);
    }
}

// MARK: - Decoding

void PlaybackCore::decodeStep() {
    // Handles one packet, on the core's thread and without the lock, which it takes only for the
    // shared state. Each call ends soon unless the read waits, so that the loop can render and
    // look for seeks between packets.
    Decoder& d = *decoder_;
    // What this packet's frames keep: the samples while anyone listens, the pictures while a view shows them.
    const bool keepSamples = AudioOutput::shared().active();
    bool keepPictures = false;
    {
        std::lock_guard lock(mutex_);
        keepPictures = videoOutput_ != nullptr;
    }
    int r = av_read_frame(d.format, d.packet);
    // An aborted read is no failure: a seek or the destructor caused it, and the loop deals with
    // that next.
    if (r == AVERROR_EXIT || source_->aborted()) {
        av_packet_unref(d.packet);
        return;
    }
    // A demuxer may report the end as some other error, which the reached end of its input
    // reveals. Neither form counts when the source has an error of its own: a broken transfer can
    // look like an end, and goes the way of a failure below.
    const bool end = r == AVERROR_EOF || (r < 0 && d.format->pb && d.format->pb->eof_reached && !source_->error());
    if (r < 0 && !(end && !source_->error())) {
        ErrorPtr error = source_->error();
        if (!error) error = mediaErrorFromFFmpeg(r, kMediaErrorUnknown);
        std::lock_guard lock(mutex_);
        if (!failed_ && !stop_) {
            // Time stops where the failure found it.
            const TimeInterval now = Clock::current().now();
            renderLocked(now, false);
            // Taken before failed_ is set, since from then on dueLocked returns just the anchor.
            anchorPosition_ = positionLocked(now);
            anchorTime_ = now;
            failed_ = true;
            if (events_.failed) events_.failed(error);
        }
        progress_.notify_all();
        return;
    }
    // A packet may yield no frame or several, so the decoder is emptied each time, which also
    // leaves it room for the next packet.
    auto receive = [&](AVCodecContext* context, bool audio) {
        while (avcodec_receive_frame(context, d.frame) >= 0) {
            AVStream* stream = d.format->streams[audio ? d.audioIndex : d.videoIndex];
            const std::int64_t pts = d.frame->best_effort_timestamp;
            const double tb = av_q2d(stream->time_base);
            if (audio) {
                // With a time base of 1/90000 and an offset of 1.4, timestamp 216000 is 2.4 s in
                // the file and position 1.0.
                const double start = pts != AV_NOPTS_VALUE ? pts * tb - d.startOffset : d.audioNext;
                const double length =
                    d.frame->sample_rate > 0 ? static_cast<double>(d.frame->nb_samples) / d.frame->sample_rate : 0;
                const double finish = start + length;
                d.audioNext = finish;
                // The most frames the conversion can give: what the resampler still holds plus the
                // new input, at the sink's rate and rounded up. One frame takes 4 bytes, two
                // channels of 16 bits.
                const int room = static_cast<int>(
                    av_rescale_rnd(swr_get_delay(d.resampler, d.frame->sample_rate) + d.frame->nb_samples,
                                   kSinkSampleRate, std::max(1, d.frame->sample_rate), AV_ROUND_UP));
                d.sampleBuffer.resize(static_cast<std::size_t>(room) * 4 + 64);
                std::uint8_t* out[1] = {d.sampleBuffer.data()};
                const int made =
                    swr_convert(d.resampler, out, room, const_cast<const std::uint8_t**>(d.frame->extended_data),
                                d.frame->nb_samples);
                av_frame_unref(d.frame);
                // Checked only after the conversion, so that the resampler has heard the sound
                // just before the target when the first kept samples come. dropBefore_ needs no
                // lock here, as only this thread changes it once started.
                if (made < 0 || finish <= dropBefore_) continue;
                Chunk chunk{start, finish, static_cast<std::uint64_t>(made), 0, false, nullptr, nullptr};
                std::size_t skip = 0;
                // A frame across the target loses its first part. From 1.0 to 1.1 with 4410
                // samples and the target at 1.04, 2646 samples are kept and 1764 skipped.
                if (start < dropBefore_ && length > 0) {
                    chunk.samples = static_cast<std::uint64_t>(std::llround(made * (finish - dropBefore_) / length));
                    chunk.start = dropBefore_;
                    skip = static_cast<std::size_t>(made) - static_cast<std::size_t>(chunk.samples);
                }
                // Without a listener the chunk carries no samples but keeps their count, so time
                // and samplesRendered go on alike.
                if (keepSamples && chunk.samples > 0) {
                    const auto* first = reinterpret_cast<const std::int16_t*>(d.sampleBuffer.data()) + skip * 2;
                    chunk.pcm = std::make_shared<std::vector<std::int16_t>>(first, first + chunk.samples * 2);
                }
                append(chunk);
            } else {
                const double start = pts != AV_NOPTS_VALUE ? pts * tb - d.startOffset : d.videoNext;
                double length = d.frame->pkt_duration > 0 ? d.frame->pkt_duration * tb : 0;
                // Without a duration the average frame rate gives it: 30000/1001 makes about
                // 0.0334 s. Failing that, 30 pictures a second are assumed.
                if (length <= 0) {
                    const AVRational rate = stream->avg_frame_rate;
                    length = rate.num > 0 ? av_q2d(av_inv_q(rate)) : 1.0 / 30;
                }
                d.videoNext = start + length;
                // The clone shares the decoded buffers and copies no pixels, yet keeps their
                // memory in use, which is why held pictures are counted.
                std::shared_ptr<AVFrame> picture;
                // Scaled only once it is due, and only the newest of those: most decoded frames of a view
                // that draws late are never scaled.
                if (keepPictures && d.frame->width > 0 && d.frame->height > 0 && start + length > dropBefore_)
                    if (AVFrame* held = av_frame_clone(d.frame)) picture.reset(held, freeHeldPicture);
                av_frame_unref(d.frame);
                if (start + length <= dropBefore_) continue;
                // A picture that spans the target starts at the target: after a seek to 5, one
                // from 4.98 to 5.02 is due from 5.
                Chunk chunk{std::max(start, dropBefore_), start + length, 0, 0, true, nullptr, nullptr};
                chunk.video = true;
                chunk.picture = std::move(picture);
                append(chunk);
            }
        }
    };
    // A null packet makes a decoder give out the frames it was holding back, for instance for
    // reordering.
    if (end) {
        if (d.audio) {
            avcodec_send_packet(d.audio, nullptr);
            receive(d.audio, true);
        }
        if (d.video) {
            avcodec_send_packet(d.video, nullptr);
            receive(d.video, false);
        }
        std::lock_guard lock(mutex_);
        // Set only after the last frames are appended; with it set, reaching the decoded end means
        // that playing has ended.
        eof_ = true;
        if (!d.audio && d.video) decodedEnd_ = std::max(decodedEnd_, d.videoNext);
        progress_.notify_all();
        return;
    }
    if (d.packet->stream_index == d.audioIndex && d.audio) {
        // A packet the decoder refuses is passed over, and playing goes on.
        if (avcodec_send_packet(d.audio, d.packet) >= 0) receive(d.audio, true);
    } else if (d.packet->stream_index == d.videoIndex && d.video) {
        if (avcodec_send_packet(d.video, d.packet) >= 0) receive(d.video, false);
    }
    av_packet_unref(d.packet);
}

void PlaybackCore::doSeek(double seconds) {
    Decoder& d = *decoder_;
    if (d.format->pb) {
        // FFmpeg keeps these marks on the input after an aborted or finished read, and they would
        // spoil the reads after the seek.
        d.format->pb->error = 0;
        d.format->pb->eof_reached = 0;
    }
    const std::int64_t ts = static_cast<std::int64_t>((seconds + d.startOffset) * AV_TIME_BASE);
    // The target is also the upper limit, so reading resumes at or before it, where decoding can
    // begin; the frames up to the target are decoded and dropped. The older call is tried when
    // this one fails.
    if (avformat_seek_file(d.format, -1, std::numeric_limits<std::int64_t>::min(), ts, ts, 0) < 0)
        av_seek_frame(d.format, -1, ts, AVSEEK_FLAG_BACKWARD);
    // Flushing removes frames of the old place and lets a decoder that was drained at the end take
    // packets again.
    if (d.audio) avcodec_flush_buffers(d.audio);
    if (d.video) avcodec_flush_buffers(d.video);
    if (d.resampler) {
        // Closing and initialising again empties the resampler of old sound and keeps its
        // settings.
        swr_close(d.resampler);
        swr_init(d.resampler);
    }
    d.audioNext = seconds;
    d.videoNext = seconds;
    // The queues, the decoded range and the anchor change under one lock, so that no other thread
    // sees the new position with old chunks.
    std::lock_guard lock(mutex_);
    audio_.clear();
    video_.clear();
    heldPictures_ = 0;
    duePicture_.reset();
    if (audioStream_) AudioOutput::shared().flush(audioStream_);
    renderedTo_ = seconds;
    decodedEnd_ = seconds;
    loadedStart_ = seconds;
    dropBefore_ = seconds;
    eof_ = false;
    ended_ = false;
    if (stalled_ && events_.bufferEmpty) events_.bufferEmpty(false);
    stalled_ = false;
    anchorPosition_ = seconds;
    anchorTime_ = Clock::current().now();
    forceTick_ = true;
    lastTick_ = seconds;
    progress_.notify_all();
}

void PlaybackCore::append(const Chunk& chunk) {
    std::lock_guard lock(mutex_);
    const TimeInterval now = Clock::current().now();
    // Sound leads where there is any: with audio decoded to 4.0 and video to 6.0, the decoded end
    // is 4.0. Only media without sound goes by its pictures.
    const bool audible = decoder_ && decoder_->audio;
    if (chunk.video) {
        if (chunk.picture) ++heldPictures_;
        video_.push_back(chunk);
        if (!audible) decodedEnd_ = std::max(decodedEnd_, chunk.end);
    } else {
        audio_.push_back(chunk);
        decodedEnd_ = std::max(decodedEnd_, chunk.end);
    }
    if (stalled_ && decodedEnd_ > anchorPosition_) {
        // Frames again: time goes on from where it stopped.
        stalled_ = false;
        anchorTime_ = now;
        if (events_.bufferEmpty) events_.bufferEmpty(false);
    }
    progress_.notify_all();
}

// MARK: - Time

double PlaybackCore::dueLocked(TimeInterval now) const {
    // Where the clock says playing should be, even beyond what is decoded. Anchored at 5 when the
    // clock read 100, at rate 2, a clock of 101.5 gives 8.
    if (!ready_ || rate_ <= 0 || stalled_ || ended_ || failed_) return anchorPosition_;
    return anchorPosition_ + (now - anchorTime_) * rate_;
}

double PlaybackCore::positionLocked(TimeInterval now) const {
    return std::min(dueLocked(now), decodedEnd_);
}

TimeInterval PlaybackCore::clockAtLocked(double position) const {
    // The inverse of dueLocked: position 8 in its example gives 101.5. The rate must be above 0,
    // which the callers check first.
    return anchorTime_ + (position - anchorPosition_) / rate_;
}

void PlaybackCore::renderLocked(TimeInterval now, bool byCore) {
    // Hands over all that is due by `now`. Any thread may call it with the lock held, but only
    // calls with `byCore` stall, end playing or tick observers; the others move samples and count
    // frames.
    if (!ready_ || failed_) return;
    double p = dueLocked(now);
    // Woken at the clock time of the decoded end, the time is there, not a
    // rounding error short of it (which would wait for a deadline already gone).
    if (p < decodedEnd_ && decodedEnd_ - p < kCoreBoundarySlack) p = decodedEnd_;
    if (!eof_ && p >= decodedEnd_) {
        // Running out is a stall only if the reader is waiting for bytes. If decoding is merely
        // behind, the position stays at the decoded end while the clock runs on, and decoding
        // catches up.
        if (byCore && readerStarving_ && !stalled_ && rate_ > 0) {
            // The frames ran out while the reader waits: time stopped where they ended.
            anchorTime_ = clockAtLocked(decodedEnd_);
            // Follows the line above, which still needs the old anchor position.
            anchorPosition_ = decodedEnd_;
            stalled_ = true;
            if (events_.bufferEmpty) events_.bufferEmpty(true);
            progress_.notify_all();
        }
        p = decodedEnd_;
    }
    if (eof_ && p >= decodedEnd_) {
        p = decodedEnd_;
        if (byCore && !ended_ && rate_ > 0) {
            ended_ = true;
            // The rest was handed over already: the sound device hears that the stream ended.
            if (audioStream_) {
                AudioOutput::shared().close(audioStream_);
                audioStream_ = 0;
            }
            anchorPosition_ = decodedEnd_;
            anchorTime_ = now;
            if (events_.playedToEnd) events_.playedToEnd();
            progress_.notify_all();
        }
    }
    // A chunk only partly due is handed over in part and stays in front. Of 4410 samples from 1.0
    // to 1.1, position 1.04 wants 1764; with 882 consumed before, 882 more go out, stamped 1.02.
    while (!audio_.empty() && audio_.front().start < p) {
        Chunk& c = audio_.front();
        std::uint64_t want = c.samples;
        if (c.end > p && c.end > c.start)
            want = std::min<std::uint64_t>(
                c.samples, static_cast<std::uint64_t>(std::llround(c.samples * (p - c.start) / (c.end - c.start))));
        if (want > c.consumed) {
            if (c.pcm && c.pcm->size() >= want * 2) {
                if (!audioStream_) audioStream_ = AudioOutput::shared().openStream();
                const double at = c.start + (c.end - c.start) * static_cast<double>(c.consumed) /
                                                static_cast<double>(std::max<std::uint64_t>(1, c.samples));
                AudioOutput::shared().write(audioStream_, c.pcm->data() + c.consumed * 2, want - c.consumed, at);
            }
            samplesRendered_ += want - c.consumed;
            c.consumed = want;
        }
        if (c.end > p) break;
        audio_.pop_front();
    }
    while (!video_.empty() && video_.front().start < p) {
        ++framesRendered_;
        Chunk& c = video_.front();
        if (c.picture) {
            --heldPictures_;
            // Only the newest due picture is shown: the ones before it are late already.
            duePicture_ = std::move(c.picture);
            duePictureTime_ = c.start;
        }
        video_.pop_front();
    }
    renderedTo_ = p;
    // The core's thread scales it; told here when another thread's call rendered.
    if (duePicture_ && !byCore) {
        wake_ = true;
        cv_.notify_all();
    }
    if (byCore && (forceTick_ || p != lastTick_)) {
        observers_->reached(p, forceTick_);
        forceTick_ = false;
        lastTick_ = p;
    }
}

TimeInterval PlaybackCore::deadlineLocked(TimeInterval now) const {
    if (!ready_ || failed_ || rate_ <= 0 || stalled_ || ended_) return Clock::kForever;
    TimeInterval deadline = Clock::kForever;
    auto consider = [&](double position) {
        if (!std::isfinite(position)) return;
        const TimeInterval at = clockAtLocked(position);
        // Times already past are left out: they would end the wait at once, over and over.
        if (at > now) deadline = std::min(deadline, at);
    };
    consider(decodedEnd_);
    if (!eof_) consider(decodedEnd_ - kCoreRefillBelow);
    consider(observers_->nextBoundaryAfter(lastTick_));
    if (audioStream_ || AudioOutput::shared().active())
        if (!audio_.empty()) consider(std::max(renderedTo_, audio_.front().start) + kCoreAudioSlice);
    if (videoOutput_)
        for (const auto& c : video_)
            if (c.picture) {
                // The slack is needed because rendering takes only chunks that start strictly
                // before the position. The first chunk with a picture is enough, as the queue is
                // in playing order.
                consider(c.start + kCoreBoundarySlack);
                break;
            }
    return deadline;
}

bool PlaybackCore::caughtUpLocked(TimeInterval now) const {
    // Asked before readiness, because the reader may also starve while the media opens, and
    // waiting longer would bring nothing.
    if (failed_ || readerStarving_) return true;
    if (!ready_) return false;
    return ended_ || stalled_ || eof_ || decodedEnd_ >= dueLocked(now);
}

// MARK: - Controls

void PlaybackCore::setRate(double rate) {
    std::lock_guard lock(mutex_);
    const TimeInterval now = Clock::current().now();
    // What has passed is settled at the old rate first. Anchored at 5 and clock 100 with rate 1, a
    // change to 2 at clock 103 moves the anchor to 8; without that the three seconds would count
    // double and give 11.
    renderLocked(now, false);
    anchorPosition_ = positionLocked(now);
    anchorTime_ = now;
    // What the sound device still holds of the samples before a pause is not heard.
    if (rate <= 0 && rate_ > 0 && audioStream_) AudioOutput::shared().flush(audioStream_);
    rate_ = rate;
    forceTick_ = true;
    wake_ = true;
    cv_.notify_all();
    // The thread waits either on cv_ or inside a read of the source, so both are woken to work out
    // their deadline again.
    source_->wake();
}

void PlaybackCore::setVideoOutput(VideoOutputPtr output) {
    std::lock_guard lock(mutex_);
    if (output == videoOutput_) return;
    videoOutput_ = std::move(output);
    if (!videoOutput_) {
        // Only the pictures go; the chunks stay, so that the frames are still counted when their
        // time comes.
        for (auto& c : video_) c.picture.reset();
        heldPictures_ = 0;
        duePicture_.reset();
    }
    wake_ = true;
    cv_.notify_all();
    source_->wake();
}

bool PlaybackCore::picturesFullLocked(double ahead) const {
    // With 30 pictures held, decoding pauses at 0.5 s ahead but goes on at 0.2 s.
    return heldPictures_ >= kCoreMaxHeldPictures && ahead >= kCoreMinAheadWithPictures;
}

void PlaybackCore::showPicture(const std::shared_ptr<AVFrame>& picture, double time, const VideoOutputPtr& output) {
    long width = 0, height = 0;
    output->targetSize(&width, &height);
    const int sw = picture->width, sh = picture->height;
    if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return;
    // The whole picture inside the target, its aspect kept (the sample aspect counted).
    double aspect = static_cast<double>(sw) / sh;
    if (picture->sample_aspect_ratio.num > 0 && picture->sample_aspect_ratio.den > 0)
        aspect *= av_q2d(picture->sample_aspect_ratio);
    // Fitted to the width first, then to the height if that is too tall: 1920x1080 becomes 400x225
    // in a 400x400 target, and 356x200 in 400x200.
    long w = width, h = std::lround(width / aspect);
    if (h > height) {
        h = height;
        w = std::lround(height * aspect);
    }
    // An extreme aspect can round a side down to 0, which could not be scaled to.
    w = std::max(1L, w);
    h = std::max(1L, h);
    auto bitmap = Bitmap::createForOverwrite(w, h);
    if (!bitmap) return;
    // Premultiplied ARGB words in this machine's order are BGRA bytes, which cairo draws as they stand.
    pictureScaler_ =
        sws_getCachedContext(pictureScaler_, sw, sh, static_cast<AVPixelFormat>(picture->format), static_cast<int>(w),
                             static_cast<int>(h), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!pictureScaler_) return;
    std::uint8_t* planes[4] = {bitmap->data(), nullptr, nullptr, nullptr};
    int lines[4] = {static_cast<int>(bitmap->stride()), 0, 0, 0};
    if (sws_scale(pictureScaler_, picture->data, picture->linesize, 0, sh, planes, lines) <= 0) return;
    bitmap->setOpaque(true);
    output->present(std::move(bitmap), time);
}

void PlaybackCore::observersChanged() {
    std::lock_guard lock(mutex_);
    // The forced tick tells every observer the position, the ones already there included.
    forceTick_ = true;
    wake_ = true;
    cv_.notify_all();
    source_->wake();
}

double PlaybackCore::rate() const {
    std::lock_guard lock(mutex_);
    return rate_;
}

void PlaybackCore::seek(double seconds, std::function<void(bool)> done) {
    std::lock_guard lock(mutex_);
    pendingSeek_ = std::max(0.0, seconds);
    seekDone_.push_back(std::move(done));
    wake_ = true;
    // Ends a read in progress, which would otherwise go on waiting for bytes of the old place.
    // run() resumes the source when it takes the seek up.
    source_->abort();
    cv_.notify_all();
}

double PlaybackCore::currentTime() {
    std::lock_guard lock(mutex_);
    const TimeInterval now = Clock::current().now();
    // Asking the time also renders up to it, so the counts and the sound agree with the answer.
    renderLocked(now, false);
    return positionLocked(now);
}

bool PlaybackCore::isBufferEmpty() const {
    std::lock_guard lock(mutex_);
    return stalled_;
}

std::optional<std::pair<double, double>> PlaybackCore::loadedRange() const {
    std::lock_guard lock(mutex_);
    // The range begins at the start position or the last seek's target, not at the beginning of
    // the media.
    if (!ready_ || decodedEnd_ <= loadedStart_) return std::nullopt;
    return std::make_pair(loadedStart_, decodedEnd_);
}

std::uint64_t PlaybackCore::samplesRendered() {
    std::lock_guard lock(mutex_);
    renderLocked(Clock::current().now(), false);
    return samplesRendered_;
}

std::uint64_t PlaybackCore::framesRendered() {
    std::lock_guard lock(mutex_);
    renderLocked(Clock::current().now(), false);
    return framesRendered_;
}

std::vector<std::int64_t> PlaybackCore::rangeStarts() const {
    std::lock_guard lock(counters_->mutex);
    return counters_->rangeStarts;
}

bool PlaybackCore::waitUntilRendered(double bound) const {
    std::unique_lock lock(mutex_);
    // The bound is in real seconds, while the condition goes by the platform's clock. False means
    // the bound ran out.
    return progress_.wait_for(lock, std::chrono::duration<double>(bound),
                              [&] { return caughtUpLocked(Clock::current().now()); });
}

bool PlaybackCore::waitUntilFed(double bound) const {
    std::unique_lock lock(mutex_);
    return progress_.wait_for(lock, std::chrono::duration<double>(bound),
                              [&] { return !readerStarving_ || failed_ || eof_; });
}

TimeInterval PlaybackCore::waitDeadline() {
    std::lock_guard lock(mutex_);
    return deadlineLocked(Clock::current().now());
}

void PlaybackCore::waitDeadlineReached() {
    std::unique_lock lock(mutex_);
    // Does the loop's rendering for it, since run() is held up in the read that is waiting.
    renderLocked(Clock::current().now(), true);
    // The reader waits on the core's thread: a picture due meanwhile is shown from here.
    showDuePicture(lock);
}

void PlaybackCore::readerStarving(bool starving) {
    std::unique_lock lock(mutex_);
    readerStarving_ = starving;
    // Rendering at once notices frames that have already run out. A stall is not ended here when
    // bytes come, but in append(), once they have become frames.
    if (starving) renderLocked(Clock::current().now(), true);
    progress_.notify_all();
    showDuePicture(lock);
}

// Releases the lock while scaling, so other threads need not wait for it; the copied pointer keeps
// the output alive if it is replaced meanwhile. True tells the caller that the lock was let go and
// the state may have changed.
bool PlaybackCore::showDuePicture(std::unique_lock<std::mutex>& lock) {
    if (!duePicture_) return false;
    auto picture = std::move(duePicture_);
    duePicture_.reset();
    const double time = duePictureTime_;
    auto output = videoOutput_;
    lock.unlock();
    if (output) showPicture(picture, time, output);
    picture.reset();
    lock.lock();
    return true;
}

}  // namespace pf::detail
