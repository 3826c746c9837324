// libFuzzer target for the STUN readers: any input is peeked and walked by the
// base reader and both binding readers; AddressSanitizer reports a read
// outside the input. Seeds verify under the password "pw".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "relay/connect/p2p/tqStunnedClientBindingRead.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyRead.h"
#include "relay/connect/p2p/tqStunnedMessageRead.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

using namespace Kesp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 17) return 0;
    Logger::SetMinimumLogLevel(0);
    // An exact-size copy, so that reading one byte past the input is caught.
    std::vector<uint8_t> input(data, data + size);
    tqMappedByteBuffer buffer(input.data(), static_cast<int>(input.size()));
    buffer.setSize(static_cast<int>(input.size()));

    (void)tqStunnedMessageRead::peekMessageType(buffer);
    uint8_t txid[12];
    uint16_t type = 0;
    listOfStunAttributes attributes;
    tqStunnedMessageRead base;
    if (base.analyzeMessage(buffer, txid, &type, attributes)) {
        for (const tqStunAttribute& a : attributes) {
            if (a.value.size()) (void)(a.value.getPointer()[0] + a.value.getPointer()[a.value.size() - 1]);
        }
    }
    tqStunnedClientBindingRead request;
    if (request.analyzeMessage(buffer, txid, "pw")) {
        tqStunnedBindingRequest r;
        request.getBindingRequest(r);
    }
    tqStunnedClientBindingReplyRead reply;
    if (reply.analyzeMessage(buffer, txid, "pw")) {
        tqStunnedBindingReply r;
        reply.getBindingReply(r);
    }
    return 0;
}
