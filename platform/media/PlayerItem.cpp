/*
 * Plays one asset through a PlaybackCore that the item owns from attach() to detach(), and keeps
 * the status, error, duration and buffer state the core reports. The core's events hop to the main
 * queue, are checked against generation_, and then change the fields there, with key-value
 * notifications around status, error and buffering. mutex_ guards the fields and is released
 * before observers or the end handler run, since they may call back into the item. Without a core,
 * the position lives in lastTime_, which the next attach() starts from.
 */
#include "platform/media/PlayerItem.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/detail/PlaybackCore.h"

namespace pf {

PlayerItem::PlayerItem(URLAssetPtr asset) : asset_(std::move(asset)) {}

std::shared_ptr<PlayerItem> PlayerItem::create(URLAssetPtr asset) {
    return std::shared_ptr<PlayerItem>(new PlayerItem(std::move(asset)));
}

std::shared_ptr<PlayerItem> PlayerItem::playerItemWithURL(URLPtr url) {
    return create(URLAsset::create(std::move(url)));
}

// The local pointer outlives the locked block, so if this is the last reference the core is
// destroyed with mutex_ free.
PlayerItem::~PlayerItem() {
    std::shared_ptr<detail::PlaybackCore> core;
    {
        std::lock_guard lock(mutex_);
        core = std::move(core_);
    }
}

PlayerItemStatus PlayerItem::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

ErrorPtr PlayerItem::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

MediaTime PlayerItem::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

// Hands out a shared copy, so a caller can use the core without mutex_ and it stays alive even if
// detach() drops it meanwhile.
std::shared_ptr<detail::PlaybackCore> PlayerItem::core() const {
    std::lock_guard lock(mutex_);
    return core_;
}

MediaTime PlayerItem::currentTime() const {
    // On the 600 timescale, 2.5 seconds becomes 1500/600.
    if (auto c = core()) return MediaTime::makeWithSeconds(c->currentTime(), 600);
    std::lock_guard lock(mutex_);
    return MediaTime::makeWithSeconds(lastTime_, 600);
}

void PlayerItem::seekToTime(MediaTime time, std::function<void(bool)> completion) {
    // An invalid, indefinite or infinite time seeks to 0, and so does a negative one: -3 seconds
    // gives 0.
    const double seconds = time.isNumeric() ? std::max(0.0, time.seconds()) : 0.0;
    // Wraps the completion so that it runs on the main queue whichever thread the core finishes
    // the seek on; an empty completion posts nothing.
    auto done = [completion = std::move(completion)](bool finished) {
        if (completion) DispatchQueue::main().async([completion, finished] { completion(finished); });
    };
    if (auto c = core()) {
        c->seek(seconds, std::move(done));
        return;
    }
    {
        // With no core to move, the target is only remembered as the next start position, and the
        // seek counts as finished.
        std::lock_guard lock(mutex_);
        lastTime_ = seconds;
    }
    done(true);
}

bool PlayerItem::isPlaybackBufferEmpty() const {
    std::lock_guard lock(mutex_);
    return bufferEmpty_;
}

bool PlayerItem::isPlaybackLikelyToKeepUp() const {
    std::lock_guard lock(mutex_);
    return status_ == PlayerItemStatus::ReadyToPlay && !bufferEmpty_;
}

std::vector<MediaTimeRange> PlayerItem::loadedTimeRanges() const {
    auto c = core();
    const auto range = c && status() == PlayerItemStatus::ReadyToPlay ? c->loadedRange() : std::nullopt;
    if (!range) return {};
    // The core gives a start and an end, while a range wants a start and a length: 4 to 10 seconds
    // becomes 2400/600 lasting 3600/600.
    return {MediaTimeRange{MediaTime::makeWithSeconds(range->first, 600),
                           MediaTime::makeWithSeconds(range->second - range->first, 600)}};
}

// Goes through the locking getters, so mutex_ must not be held here. No error gives an empty
// Value, an indefinite duration gives NaN, and other keys go to Observable.
Value PlayerItem::valueForKey(const std::string& key) const {
    if (key == "status") return Value(static_cast<long>(status()));
    if (key == "playbackBufferEmpty") return Value(isPlaybackBufferEmpty());
    if (key == "playbackLikelyToKeepUp") return Value(isPlaybackLikelyToKeepUp());
    if (key == "duration") return Value(duration().seconds());
    if (key == "error") {
        auto e = error();
        return e ? Value(std::static_pointer_cast<Object>(e)) : Value();
    }
    return Observable::valueForKey(key);
}

void PlayerItem::attach(std::shared_ptr<detail::TimeObserverList> observers, double rate, std::function<void()> onEnd) {
    std::uint64_t generation;
    double start;
    {
        std::lock_guard lock(mutex_);
        onEnd_ = std::move(onEnd);
        // Makes events of earlier cores stale: once this goes from 4 to 5, a queued event carrying
        // 4 is dropped. It is raised before the core is built, so even its first event carries the
        // current number.
        generation = ++generation_;
        start = lastTime_;
    }
    // The item owns the core and the core is given these callbacks, so a strong pointer here would
    // keep both alive in a cycle.
    std::weak_ptr<PlayerItem> weak = weak_from_this();
    // Each event hops to the main queue, where the item's state changes; a
    // core the item has let go of is not heard any more.
    auto onMain = [weak, generation](std::function<void(PlayerItem&)> f) {
        DispatchQueue::main().async([weak, generation, f = std::move(f)] {
            auto self = weak.lock();
            if (!self) return;
            {
                // The lock covers the comparison only; the handlers called below lock mutex_
                // themselves, and it is not recursive.
                std::lock_guard lock(self->mutex_);
                if (self->generation_ != generation) return;
            }
            f(*self);
        });
    };
    detail::PlaybackEvents events;
    events.ready = [onMain](MediaTime duration) { onMain([duration](PlayerItem& s) { s.becameReady(duration); }); };
    events.failed = [onMain](ErrorPtr error) { onMain([error](PlayerItem& s) { s.becameFailed(error); }); };
    events.bufferEmpty = [onMain](bool empty) { onMain([empty](PlayerItem& s) { s.bufferChanged(empty); }); };
    events.playedToEnd = [onMain] { onMain([](PlayerItem& s) { s.playedToEnd(); }); };
    auto core = std::make_shared<detail::PlaybackCore>(asset_ ? asset_->URL() : nullptr, std::move(events),
                                                       std::move(observers), start, rate);
    std::lock_guard lock(mutex_);
    // An output chosen while no core existed reaches the new one here.
    if (videoOutput_) core->setVideoOutput(videoOutput_);
    core_ = std::move(core);
}

void PlayerItem::setVideoOutput(VideoOutputPtr output) {
    std::shared_ptr<detail::PlaybackCore> c;
    {
        std::lock_guard lock(mutex_);
        videoOutput_ = output;
        // The output is stored and the core picked up under one lock, so a core that attach()
        // installs later finds the new output in videoOutput_.
        c = core_;
    }
    if (c) c->setVideoOutput(std::move(output));
}

VideoOutputPtr PlayerItem::videoOutput() const {
    std::lock_guard lock(mutex_);
    return videoOutput_;
}

void PlayerItem::detach() {
    std::shared_ptr<detail::PlaybackCore> core;
    {
        std::lock_guard lock(mutex_);
        core = std::move(core_);
        core_.reset();
        // Events of the released core that still wait on the main queue no longer match and are
        // ignored.
        ++generation_;
        onEnd_ = nullptr;
    }
    // Detaching twice leaves lastTime_ as the first detach, or a later seek, set it.
    if (!core) return;
    // The position has to be read before the reference is dropped; the core is then released
    // outside the lock.
    const double time = core->currentTime();
    core.reset();
    std::lock_guard lock(mutex_);
    lastTime_ = time;
}

void PlayerItem::setRate(double rate) {
    if (auto c = core()) c->setRate(rate);
}

void PlayerItem::becameReady(MediaTime duration) {
    {
        std::lock_guard lock(mutex_);
        duration_ = duration;
    }
    // A repeated ready event still updates the duration but does not announce the status again.
    if (status() == PlayerItemStatus::ReadyToPlay) return;
    willChangeValueForKey("status");
    {
        std::lock_guard lock(mutex_);
        status_ = PlayerItemStatus::ReadyToPlay;
    }
    didChangeValueForKey("status");
}

void PlayerItem::becameFailed(ErrorPtr error) {
    // Read before the status is overwritten, because it decides whether the notification below is
    // posted: a failure before the item was ready is told through the observed keys alone.
    const bool wasReady = status() == PlayerItemStatus::ReadyToPlay;
    willChangeValueForKey("error");
    willChangeValueForKey("status");
    {
        // Status and error change under one lock, so whoever is told of the failed status already
        // finds its error.
        std::lock_guard lock(mutex_);
        status_ = PlayerItemStatus::Failed;
        error_ = std::move(error);
    }
    didChangeValueForKey("status");
    didChangeValueForKey("error");
    if (wasReady) {
        NotificationCenter::defaultCenter()->postNotificationName(
            kPlayerItemFailedToPlayToEndTimeNotification, std::static_pointer_cast<Object>(shared_from_this()),
            Dictionary{
                {"AVPlayerItemFailedToPlayToEndTimeErrorKey", Value(std::static_pointer_cast<Object>(this->error()))}});
    }
}

void PlayerItem::bufferChanged(bool empty) {
    if (isPlaybackBufferEmpty() == empty) return;
    willChangeValueForKey("playbackBufferEmpty");
    // This key is computed from bufferEmpty_ as well, so both are announced around the one change.
    willChangeValueForKey("playbackLikelyToKeepUp");
    {
        std::lock_guard lock(mutex_);
        bufferEmpty_ = empty;
    }
    didChangeValueForKey("playbackLikelyToKeepUp");
    didChangeValueForKey("playbackBufferEmpty");
}

void PlayerItem::playedToEnd() {
    std::function<void()> onEnd;
    {
        std::lock_guard lock(mutex_);
        // Calling a copy without the lock lets the handler detach the item, which clears onEnd_,
        // without deadlock and without destroying the function being run.
        onEnd = onEnd_;
    }
    // The player pauses (or moves on) first, as observers of the end expect.
    if (onEnd) onEnd();
    NotificationCenter::defaultCenter()->postNotificationName(kPlayerItemDidPlayToEndTimeNotification,
                                                              std::static_pointer_cast<Object>(shared_from_this()));
}

bool PlayerItem::waitUntilRendered(double bound) {
    auto c = core();
    return c && c->waitUntilRendered(bound);
}

bool PlayerItem::waitUntilFed(double bound) {
    auto c = core();
    return c && c->waitUntilFed(bound);
}

// This counter and those below belong to the current core, so they read 0, or an empty list, while
// the item is detached.
std::uint64_t PlayerItem::samplesRendered() {
    auto c = core();
    return c ? c->samplesRendered() : 0;
}

std::uint64_t PlayerItem::framesRendered() {
    auto c = core();
    return c ? c->framesRendered() : 0;
}

std::uint64_t PlayerItem::bytesRead() {
    auto c = core();
    return c ? c->bytesRead() : 0;
}

std::vector<std::int64_t> PlayerItem::rangeRequests() {
    auto c = core();
    return c ? c->rangeStarts() : std::vector<std::int64_t>{};
}

}  // namespace pf
