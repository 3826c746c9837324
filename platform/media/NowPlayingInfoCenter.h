#pragma once

// What the lock screen shows of the playing media: a dictionary kept in
// memory (none: nothing shown), read by tests.

#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class Image;

inline constexpr char kMediaItemPropertyTitle[] = "title";
inline constexpr char kMediaItemPropertyPlaybackDuration[] = "playbackDuration";
inline constexpr char kMediaItemPropertyArtwork[] = "artwork";

/// The artwork entry of the information: an image.
class MediaItemArtwork final : public Object {
public:
    explicit MediaItemArtwork(std::shared_ptr<Image> image) : image_(std::move(image)) {}
    const std::shared_ptr<Image>& image() const { return image_; }
    std::string className() const override { return "MPMediaItemArtwork"; }

private:
    std::shared_ptr<Image> image_;
};

class NowPlayingInfoCenter final : public Object {
public:
    static std::shared_ptr<NowPlayingInfoCenter> defaultCenter();
    /// Whether the system offers the centre (it does).
    static bool classExists() { return true; }

    std::optional<Dictionary> nowPlayingInfo() const;
    /// Any thread.
    void setNowPlayingInfo(std::optional<Dictionary> info);
    /// How many times the information was set (tests).
    long setCount() const;

private:
    mutable std::mutex mutex_;
    std::optional<Dictionary> info_;
    long sets_ = 0;
};

}  // namespace pf
