#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Event.h"

namespace Kesp {

/// Deletes its target on the target's own thread.
class DeleteLaterEvent : public Event {
public:
    DeleteLaterEvent() : Event(kDeleteLaterType) {}
};

}  // namespace Kesp
