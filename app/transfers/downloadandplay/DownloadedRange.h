#pragma once

// One contiguous stretch of a download-and-play document reserved for
// downloading, in its file's ordered list: bytes start..endDownloaded are
// valid in the local file, and the stretch is meant to reach `end`.

#include <cstdint>
#include <limits>
#include <memory>

#include "platform/foundation/Clock.h"

class HTTPDownloadRequest;

/// The time every part of the proxy reads (the current clock's).
inline double DownloadAndPlayNow() {
    return pf::Clock::current().now();
}

/// The largest byte offset: "no limit".
inline constexpr std::int64_t kDownloadAndPlayNoLimit = std::numeric_limits<std::int64_t>::max();
/// The last byte a player request without an end asks for, until the length is known.
inline constexpr std::int64_t kDownloadAndPlayOpenEnd = std::numeric_limits<std::int64_t>::max() - 10;

class DownloadedRange {
public:
    static std::shared_ptr<DownloadedRange> create(std::int64_t start, std::int64_t end, std::int64_t endDownloaded) {
        auto r = std::make_shared<DownloadedRange>();
        r->start = start;
        r->end = end;
        r->endDownloaded = endDownloaded;
        return r;
    }
    std::shared_ptr<DownloadedRange> prevRange() const { return prev.lock(); }
    bool hasData() const { return endDownloaded >= start; }

    std::shared_ptr<DownloadedRange> next;
    std::weak_ptr<DownloadedRange> prev;  // the list owns each range through its predecessor
    std::int64_t start = 0;
    std::int64_t end = -1;
    std::int64_t endDownloaded = -1;
    std::weak_ptr<HTTPDownloadRequest> lastDownloadRequest;
};

using DownloadedRangePtr = std::shared_ptr<DownloadedRange>;
