/*
 * Keeps one process-wide playing-information dictionary and a count of its updates, both behind
 * one mutex.
 */
#include "platform/media/NowPlayingInfoCenter.h"

namespace pf {

std::shared_ptr<NowPlayingInfoCenter> NowPlayingInfoCenter::defaultCenter() {
    static const auto center = std::make_shared<NowPlayingInfoCenter>();
    return center;
}

std::optional<Dictionary> NowPlayingInfoCenter::nowPlayingInfo() const {
    std::lock_guard lock(mutex_);
    return info_;
}

// Setting none clears the information and still counts, as does setting an equal dictionary.
void NowPlayingInfoCenter::setNowPlayingInfo(std::optional<Dictionary> info) {
    std::lock_guard lock(mutex_);
    info_ = std::move(info);
    ++sets_;
}

long NowPlayingInfoCenter::setCount() const {
    std::lock_guard lock(mutex_);
    return sets_;
}

}  // namespace pf
