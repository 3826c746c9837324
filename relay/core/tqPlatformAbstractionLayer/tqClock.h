#pragma once

#include <cstdint>

namespace Kesp {

/// A stopwatch in microseconds on the library's monotonic time.
class tqClock {
public:
    void start();
    void stop();
    /// While running: time since start(); after stop(): stop - start.
    int64_t elapsed() const;
    bool isRunning() const { return running_; }

private:
    int64_t start_ = 0;
    int64_t stop_ = 0;
    bool running_ = false;
};

}  // namespace Kesp
