#include "relay/connect/autoconnect/tqRemoteConnection.h"

#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

namespace Kesp {

tqRemoteConnection::~tqRemoteConnection() {
    cleanup();
}

bool tqRemoteConnection::cleanup() {
    // The loop stops first, so nothing of the client is being dispatched while it goes.
    if (auto* thread = dynamic_cast<mySyncStartThread*>(dispatchThread)) thread->halt();
    if (client != nullptr) {
        client->disconnect();
        delete client;
        client = nullptr;
    }
    if (dispatchThread != nullptr) {
        delete dispatchThread;
        dispatchThread = nullptr;
    }
    connectionType = 0;
    debugIpAddress.clear();
    return true;
}

}  // namespace Kesp
