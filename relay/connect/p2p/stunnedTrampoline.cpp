#include "relay/connect/p2p/stunnedTrampoline.h"

#include "relay/connect/p2p/tqStunnedTcp.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"

namespace Kesp {

void stunnedTrampoline::event(Event* event) {
    if (event->type() == kDispatchEventType) {
        tqStunnedTcp* stream = stream_.load();
        if (stream != nullptr) stream->dispatchIncomingData();
        return;
    }
    if (event->type() == kIgnoredEventType) return;
    Object::event(event);
}

}  // namespace Kesp
