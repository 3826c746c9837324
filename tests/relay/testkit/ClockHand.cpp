/*
 * Carries a clock step to another thread as a posted event, whose user data pointer holds the
 * millisecond count itself, not an address.
 */
#include "relay/testkit/ClockHand.h"

#include "relay/core/tqPlatformAbstractionLayer/Application.h"

namespace kesptest {

void ClockHand::advanceLater(int64_t milliseconds) {
    Kesp::Application::PostEvent(this, new Kesp::Event(kAdvanceEvent, reinterpret_cast<void*>(milliseconds)));
}

void ClockHand::event(Kesp::Event* event) {
    if (event->type() == kAdvanceEvent) {
        clock_.advanceMilliseconds(reinterpret_cast<int64_t>(event->userData()));
        return;
    }
    // Other events keep their base class handling.
    Object::event(event);
}

}  // namespace kesptest
