// The application's entry point.

#include <csignal>
#include <cstdio>

#include "platform/foundation/Home.h"

int main() {
    // Block the stop signals before any thread starts, then wait for one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::printf("pelloran: home is %s\n", pf::Home::root().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    std::printf("pelloran: stopped by signal %d\n", received);
    return 0;
}
