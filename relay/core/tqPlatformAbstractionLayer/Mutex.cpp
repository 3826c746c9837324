#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

namespace Kesp {

Mutex::Mutex() {
    pthread_mutexattr_t attr;
    KESP_CHECK_ZERO(pthread_mutexattr_init(&attr));
    KESP_CHECK_ZERO(pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE));
    KESP_CHECK_ZERO(pthread_mutex_init(&mutex_, &attr));
    pthread_mutexattr_destroy(&attr);
}

Mutex::~Mutex() {
    lock();
    unlock();
    pthread_mutex_destroy(&mutex_);
}

void Mutex::lock() {
    KESP_CHECK_ZERO(pthread_mutex_lock(&mutex_));
}

void Mutex::unlock() {
    KESP_CHECK_ZERO(pthread_mutex_unlock(&mutex_));
}

}  // namespace Kesp
