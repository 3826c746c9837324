#pragma once

#include <memory>

#include "platform/foundation/ManualClock.h"

namespace pf::test {

/// Installs a manual clock for the life of the scope (a test), then puts the
/// clock that was current before back.
class ManualClockScope {
public:
    explicit ManualClockScope(Date start = ManualClock::kDefaultStart);
    ~ManualClockScope();
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    ManualClock& clock() { return *clock_; }
    /// clock().advance(seconds).
    void advance(TimeInterval seconds) { clock_->advance(seconds); }

private:
    std::shared_ptr<Clock> previous_;
    std::shared_ptr<ManualClock> clock_;
};

}  // namespace pf::test
