/*
 * Swaps the current clock in the constructor and back in the destructor, so nested scopes must end
 * innermost first.
 */
#include "platform/foundation/testing/ManualClockScope.h"

namespace pf::test {

ManualClockScope::ManualClockScope(Date start)
    : previous_(Clock::currentShared()), clock_(std::make_shared<ManualClock>(start)) {
    Clock::setCurrent(clock_);
}

ManualClockScope::~ManualClockScope() {
    Clock::setCurrent(previous_);
}

}  // namespace pf::test
