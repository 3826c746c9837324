// libFuzzer target for what the peer-to-peer path reads from outside: the
// device's offer text (both private-address modes) and, on the same bytes,
// the STUN server's answer to a probe. AddressSanitizer reports a read
// outside the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "relay/connect/p2p/tqStunnedOffer.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

using namespace Kesp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    Logger::SetMinimumLogLevel(0);
    // An exact-size copy, so that reading one byte past the input is caught.
    std::vector<uint8_t> input(data, data + size);
    tqMappedByteBuffer buffer(input.data(), static_cast<int>(input.size()));
    buffer.setSize(static_cast<int>(input.size()));
    for (bool acceptPrivate : {false, true}) {
        std::string login, password;
        listOfStunnedPairs candidates;
        if (tqStunned::deserializeOffer(buffer, login, password, candidates, acceptPrivate)) {
            for (const tqStunnedPair& c : candidates) {
                if (!c.publicAddress.isValid() || c.publicPort < 0 || c.publicPort > 65535) __builtin_trap();
            }
        }
    }
    tqDynaByteBuffer datagram(input.data(), static_cast<int>(input.size()));
    uint8_t txid[12] = {0};
    if (size >= 20) std::memcpy(txid, data + 8, 12);
    HostAddress address;
    uint16_t port = 0;
    (void)tqStunnedTool_impl::readBindingReply(datagram, txid, &address, &port);
    return 0;
}
