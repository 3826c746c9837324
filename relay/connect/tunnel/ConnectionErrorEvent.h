#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Event.h"

#include <cstdint>

namespace Kesp {

/// Tells a connection object, on its thread, that its connection was lost.
class ConnectionErrorEvent : public Event {
public:
    static constexpr uint32_t kType = 6;
    explicit ConnectionErrorEvent(int32_t code) : Event(kType), code_(code) {}
    int32_t code() const { return code_; }

private:
    int32_t code_;
};

}  // namespace Kesp
