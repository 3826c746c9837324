#include "relay/connect/autoconnect/tqAutoRemoteClient.h"

namespace Kesp {

tqAutoRemoteClient::tqAutoRemoteClient(const X509Certificate* certificate, Thread* dispatchThread,
                                       int32_t socketBufferSize)
    : RemoteAccessClient(certificate, dispatchThread, socketBufferSize) {}

void tqAutoRemoteClient::setErrorCallback(ErrorCallback callback, void* first, void* second) {
    callback_ = callback;
    first_ = first;
    second_ = second;
}

void tqAutoRemoteClient::connectionError(int32_t code) {
    if (callback_ != nullptr) callback_(first_, second_);
    RemoteAccessClient::connectionError(code);
}

mySyncStartThread::~mySyncStartThread() {
    halt();
}

void mySyncStartThread::halt() {
    if (isJoinable() && !isCurrentThread()) {
        stop();
        wakeUp();
        join();
    }
}

}  // namespace Kesp
