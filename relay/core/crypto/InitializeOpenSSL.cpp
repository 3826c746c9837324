#include "relay/core/crypto/InitializeOpenSSL.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

namespace Kesp {
namespace {

// libcrypto 3 locks internally, so the preparation only loads the algorithm
// tables and error strings up front. They are kept until the process is
// gone: the library's threads may still use them while exit handlers run.
struct OneTimeOpenSSLPrep {
    OneTimeOpenSSLPrep() {
        OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS |
                                OPENSSL_INIT_ADD_ALL_DIGESTS,
                            nullptr);
    }
};

const OneTimeOpenSSLPrep prep;

}  // namespace

void OneTimeOpenSSLPrep_trigger() {}

}  // namespace Kesp
