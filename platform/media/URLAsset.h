#pragma once

// Media assets over FFmpeg: a file's duration as a time (value over a
// timescale, or indefinite), read once the container's header is parsed.

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace pf {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;
    bool indefinite = false;

    static MediaTime make(std::int64_t value, std::int32_t timescale) { return {value, timescale, false}; }
    static MediaTime indefiniteTime() { return {0, 0, true}; }
    /// Seconds; NaN when indefinite or without a timescale.
    double seconds() const {
        if (indefinite || timescale == 0) return std::nan("");
        return static_cast<double>(value) / timescale;
    }
};

inline double MediaTimeGetSeconds(const MediaTime& t) {
    return t.seconds();
}

/// The asset option asking for a duration measured from the streams.
inline constexpr const char* kURLAssetPreferPreciseDurationAndTimingKey = "AVURLAssetPreferPreciseDurationAndTimingKey";

class URLAsset : public Object {
public:
    static std::shared_ptr<URLAsset> create(URLPtr url, bool preferPreciseDuration = false);
    /// Whether a media class of that name exists ("AVURLAsset", "AVAssetImageGenerator").
    static bool classNamed(const std::string& name);

    const URLPtr& URL() const { return url_; }
    /// The duration: indefinite for a file it cannot read or whose container
    /// gives none (a live stream). Read on first use.
    MediaTime duration();
    /// The rotation the video track asks for, in degrees clockwise (0, 90, 180, 270).
    int preferredRotation();
    /// Whether the asset has a video track (`tracksWithMediaType:` video is not
    /// empty); an audio file's embedded cover picture is not one.
    bool hasVideoTrack();
    void cancelLoading();
    bool isCancelled() const;

private:
    URLAsset(URLPtr url, bool precise);
    void load();

    URLPtr url_;
    bool precise_;
    mutable std::mutex mutex_;
    bool loaded_ = false;
    bool cancelled_ = false;
    MediaTime duration_ = MediaTime::indefiniteTime();
    int rotation_ = 0;
    bool hasVideo_ = false;
};

using URLAssetPtr = std::shared_ptr<URLAsset>;

}  // namespace pf
