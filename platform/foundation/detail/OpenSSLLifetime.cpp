#include "platform/foundation/detail/OpenSSLLifetime.h"

#include <openssl/crypto.h>

namespace pf::detail {

bool keepOpenSSLUntilExit() {
    // Only the first initialisation of the process decides whether an exit
    // handler is registered; the flag makes it never registered.
    return OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
}

}  // namespace pf::detail
