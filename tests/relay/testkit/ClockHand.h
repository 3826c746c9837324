#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"

#include <cstdint>

namespace kesptest {

/// Moves a manual clock on the thread it was made on, when that thread next
/// runs its events: a peer thread asks for it (advanceLater), and the move
/// happens inside the waiting library call, after its timer started.
class ClockHand : public Kesp::Object {
public:
    static constexpr uint32_t kAdvanceEvent = 0x434C;

    explicit ClockHand(Kesp::ManualTimeSource& clock) : clock_(clock) {}
    /// Any thread.
    void advanceLater(int64_t milliseconds);
    void event(Kesp::Event* event) override;

private:
    Kesp::ManualTimeSource& clock_;
};

}  // namespace kesptest
