#include "relay/core/init/LibraryStartup.h"

#include <csignal>

#include "relay/core/crypto/InitializeOpenSSL.h"

namespace Kesp {

void ios_hybrid_global_init_libraries(int32_t* hybridBuild) {
    if (hybridBuild) *hybridBuild = -1;
    // A write to a closed socket must fail with EPIPE, not end the process.
    signal(SIGPIPE, SIG_IGN);
    OneTimeOpenSSLPrep_trigger();
}

}  // namespace Kesp
