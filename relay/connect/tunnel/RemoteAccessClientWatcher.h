#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

namespace Kesp {

class RemoteAccessBase;

/// Ends a connection attempt that takes too long.
class RemoteAccessClientWatcher : public Timer {
public:
    explicit RemoteAccessClientWatcher(RemoteAccessBase* client) : client_(client) {}
    ~RemoteAccessClientWatcher() override { stop(); }
    void timeout() override;
    bool timedOut() const { return timedOut_; }

private:
    RemoteAccessBase* client_;
    bool timedOut_ = false;
};

}  // namespace Kesp
