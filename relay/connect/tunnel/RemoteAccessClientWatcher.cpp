#include "relay/connect/tunnel/RemoteAccessClientWatcher.h"

#include "relay/connect/tunnel/RemoteAccessBase.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

void RemoteAccessClientWatcher::timeout() {
    timedOut_ = true;
    Logger::Message("RemoteAccessClient", "Connection timed out!");
    if (client_->status() == 0) client_->cleanup();
    stop();
}

}  // namespace Kesp
