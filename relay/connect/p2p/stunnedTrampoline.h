#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Object.h"

#include <atomic>

namespace Kesp {

class tqStunnedTcp;

/// Carries events to a stunned stream on its creator's thread: type 4 delivers
/// the received bytes, type 5 is ignored.
class stunnedTrampoline : public Object {
public:
    static constexpr uint32_t kDispatchEventType = 4;
    static constexpr uint32_t kIgnoredEventType = 5;

    explicit stunnedTrampoline(tqStunnedTcp* stream) : stream_(stream) {}
    void event(Event* event) override;
    /// The stream is going away.
    void forget() { stream_.store(nullptr); }

private:
    std::atomic<tqStunnedTcp*> stream_;
};

}  // namespace Kesp
