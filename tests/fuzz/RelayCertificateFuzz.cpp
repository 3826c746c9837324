// libFuzzer target for the relay's reading of X.509 certificates in DER (the
// servers' and the devices' certificates): whatever reads as a certificate is
// also asked for its identity and public key, written back out, copied and
// checked against its own key.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

using namespace Kesp;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Logger::SetMinimumLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    // An exact-size copy, so that reading one byte past the input is caught.
    std::vector<uint8_t> input(data, data + size);
    X509Certificate certificate;
    if (!certificate.readFromBuffer(input.data(), static_cast<int>(input.size()))) {
        if (certificate.isValid()) std::abort();
        return 0;
    }
    std::unique_ptr<GenericID> id;
    (void)certificate.getID(id);

    tqDynaByteBuffer written;
    if (certificate.toByteBuffer(written)) {
        X509Certificate again;
        if (!again.fromByteBuffer(written)) std::abort();
    }
    X509Certificate copy(certificate);
    RSAKey key;
    if (copy.publicKey(key) == 0) {
        (void)key.modulusSize();
        (void)certificate.isDeliveredBy(key);
        const uint8_t message[] = {'s', 'i', 'g', 'n', 'e', 'd'};
        std::vector<uint8_t> signature(input.end() - static_cast<long>(std::min<size_t>(input.size(), 256)),
                                       input.end());
        (void)certificate.verifySignature(message, sizeof message, signature.data(),
                                          static_cast<int>(signature.size()));
    }
    return 0;
}
