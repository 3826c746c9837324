#pragma once

// Media assets over FFmpeg: a file's, a photo-library asset's or an http
// resource's duration as a time (value over a timescale, or indefinite), read
// once the container's header is parsed, synchronously or in the background;
// whether the media is encrypted. http URLs are read with ranged GETs on the
// platform's transport.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace pf {

/// A time as a rational number of seconds, with the platform's flags.
struct MediaTime {
    enum Flags : std::uint32_t {
        kValid = 1,
        kHasBeenRounded = 2,
        kPositiveInfinity = 4,
        kNegativeInfinity = 8,
        kIndefinite = 16,
    };

    std::int64_t value = 0;
    std::int32_t timescale = 0;
    std::uint32_t flags = 0;

    static MediaTime make(std::int64_t value, std::int32_t timescale) { return {value, timescale, kValid}; }
    /// The nearest time at the timescale (600 when it is not positive).
    static MediaTime makeWithSeconds(double seconds, std::int32_t preferredTimescale) {
        if (std::isnan(seconds)) return invalid();
        if (std::isinf(seconds)) return seconds > 0 ? positiveInfinity() : negativeInfinity();
        const std::int32_t scale = preferredTimescale > 0 ? preferredTimescale : 600;
        const double scaled = seconds * scale;
        const std::int64_t v = static_cast<std::int64_t>(std::llround(scaled));
        MediaTime t = make(v, scale);
        if (static_cast<double>(v) != scaled) t.flags |= kHasBeenRounded;
        return t;
    }
    static MediaTime zero() { return make(0, 1); }
    static MediaTime invalid() { return {}; }
    static MediaTime indefiniteTime() { return {0, 0, kValid | kIndefinite}; }
    static MediaTime positiveInfinity() { return {0, 0, kValid | kPositiveInfinity}; }
    static MediaTime negativeInfinity() { return {0, 0, kValid | kNegativeInfinity}; }

    bool isValid() const { return (flags & kValid) != 0; }
    bool isIndefinite() const { return isValid() && (flags & kIndefinite) != 0; }
    bool isPositiveInfinity() const { return isValid() && (flags & kPositiveInfinity) != 0; }
    bool isNegativeInfinity() const { return isValid() && (flags & kNegativeInfinity) != 0; }
    /// Valid and neither indefinite nor infinite.
    bool isNumeric() const {
        return isValid() && (flags & (kIndefinite | kPositiveInfinity | kNegativeInfinity)) == 0 && timescale != 0;
    }
    /// Seconds; NaN when invalid or indefinite, ±infinity for the infinities.
    double seconds() const {
        if (isPositiveInfinity()) return std::numeric_limits<double>::infinity();
        if (isNegativeInfinity()) return -std::numeric_limits<double>::infinity();
        if (!isNumeric()) return std::nan("");
        return static_cast<double>(value) / timescale;
    }
    bool operator==(const MediaTime& other) const {
        if (isNumeric() && other.isNumeric()) return value * other.timescale == other.value * timescale;
        return flags == other.flags;
    }
};

inline double MediaTimeGetSeconds(const MediaTime& t) {
    return t.seconds();
}

/// A span of media time: where it starts and how long it lasts.
struct MediaTimeRange {
    MediaTime start;
    MediaTime duration;
    /// Where it ends, in seconds (NaN unless both times are numeric).
    double endSeconds() const { return start.seconds() + duration.seconds(); }
};

/// The asset option asking for a duration measured from the streams.
inline constexpr const char* kURLAssetPreferPreciseDurationAndTimingKey = "AVURLAssetPreferPreciseDurationAndTimingKey";

/// Where an asynchronously loaded value stands.
enum class KeyValueStatus { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };

/// The media errors' domain and codes.
inline constexpr char kMediaErrorDomain[] = "AVFoundationErrorDomain";
inline constexpr long kMediaErrorUnknown = -11800;
inline constexpr long kMediaErrorContentIsUnavailable = -11863;
inline constexpr long kMediaErrorFileFormatNotRecognized = -11828;
inline constexpr long kMediaErrorMediaDataNotFound = -11831;
inline constexpr long kMediaErrorDecodeFailed = -11821;

class URLAsset : public Object, public std::enable_shared_from_this<URLAsset> {
public:
    static std::shared_ptr<URLAsset> create(URLPtr url, bool preferPreciseDuration = false);
    /// Whether a media class of that name exists ("AVURLAsset", "AVAssetImageGenerator").
    static bool classNamed(const std::string& name);
    ~URLAsset() override;

    const URLPtr& URL() const { return url_; }
    /// The duration: indefinite for media it cannot read or whose container
    /// gives none (a live stream). Read on first use (blocking; http too).
    MediaTime duration();
    /// The rotation the video track asks for, in degrees clockwise (0, 90, 180, 270).
    int preferredRotation();
    /// Whether the asset has a video track (`tracksWithMediaType:` video is not
    /// empty); an audio file's embedded cover picture is not one.
    bool hasVideoTrack();

    /// Loads the keys ("duration" is the one known) in the background and
    /// calls `handler` on a global queue once each is loaded, failed or
    /// cancelled. A key already settled completes without reading again.
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler);
    /// Where a key stands; `error` gets the failure's error.
    KeyValueStatus statusOfValueForKey(const std::string& key, ErrorPtr* error = nullptr) const;
    /// Stops reading: a load under way ends as cancelled, and later reads give nothing.
    void cancelLoading();
    bool isCancelled() const;

    /// Opens the media and answers whether its packets carry encryption
    /// information (common encryption). Blocking; false for media it cannot read.
    bool hasProtectedContent();

private:
    URLAsset(URLPtr url, bool precise);
    void load();

    struct Load;
    URLPtr url_;
    bool precise_;
    mutable std::mutex mutex_;
    bool loaded_ = false;
    bool cancelled_ = false;
    MediaTime duration_ = MediaTime::indefiniteTime();
    int rotation_ = 0;
    bool hasVideo_ = false;
    ErrorPtr error_;
    std::shared_ptr<Load> running_;
};

using URLAssetPtr = std::shared_ptr<URLAsset>;

}  // namespace pf
