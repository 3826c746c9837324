/*
 * Hands the channel's connect and text events to its delegate, held by a strong pointer during the
 * call; with no living delegate the event is dropped.
 */
#include "platform/media/cast/CastTextChannel.h"

namespace pf {

void CastTextChannel::didReceiveTextMessage(const std::string& message) {
    if (auto d = delegate())
        d->didReceiveTextMessage(std::static_pointer_cast<CastTextChannel>(shared_from_this()), message,
                                 protocolNamespace());
}

void CastTextChannel::didConnect() {
    if (auto d = delegate()) d->didConnect(std::static_pointer_cast<CastTextChannel>(shared_from_this()));
}

}  // namespace pf
