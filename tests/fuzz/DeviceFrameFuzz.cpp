// libFuzzer target for the device-server frame reader: the input is received
// as the device-server client receives it (header, then the announced
// payload), checked, and its records read with every reply table; address
// blocks found are decoded. AddressSanitizer reports any read or write outside.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "relay/connect/deviceserver/NeltoHostAddress.h"
#include "relay/connect/deviceserver/NeltoRMI.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

using namespace Kesp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NeltoRMI frame(59);
    size_t at = 0;
    // Several frames back to back, as one connection would carry them.
    while (at < size) {
        frame.beginRead();
        bool refused = false;
        while (!frame.isComplete()) {
            const size_t want = frame.readBufferSz();
            if (want == 0 || at + want > size) break;
            std::memcpy(frame.readBuffer(), data + at, want);
            at += want;
            if (!frame.receivedData(frame.readBuffer(), want)) {
                refused = true;
                break;
            }
        }
        if (refused || !frame.isComplete()) return 0;
        (void)frame.checkHeaderIntegrity();
        (void)frame.checkDataIntegrity();
        const uint32_t length = frame.payloadLength();
        if (length < 3) continue;
        uint8_t u8 = 0;
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        const uint8_t* addr = nullptr;
        uint32_t addrSize = 0;
        const uint8_t* stat = nullptr;
        uint32_t statSize = 0;
        tqDynaByteBuffer offer;
        (void)offer.setCapacity(2048);
        TQ_PARAM_DESC tables[][2] = {
            {TQ_PARAM_DESC::u8(tqTag("INTE"), &u8), TQ_PARAM_DESC::pointer(tqTag("ADDR"), &addr, &addrSize)},
            {TQ_PARAM_DESC::u64(tqTag("SESS"), &u64), TQ_PARAM_DESC::pointer(tqTag("ADDR"), &addr, &addrSize)},
            {TQ_PARAM_DESC::pointer(tqTag("STAT"), &stat, &statSize),
             TQ_PARAM_DESC::pointer(tqTag("DEVI"), &addr, &addrSize)},
            {TQ_PARAM_DESC::u64(tqTag("SESS"), &u64), TQ_PARAM_DESC::byteBuffer(tqTag("OFFR"), &offer)},
            {TQ_PARAM_DESC::u8(tqTag("STAT"), &u8), TQ_PARAM_DESC::u32(tqTag("CAPA"), &u32)},
        };
        for (auto& table : tables) {
            tqDeserialize reader(frame.messageBuffer() + 3, length - 3);
            int n = 0;
            addr = nullptr;
            addrSize = 0;
            if (!reader.multiReadOptional(table, n)) continue;
            if (stat != nullptr && statSize > 0) (void)(stat[0] + stat[statSize - 1]);
            if (addr != nullptr && NeltoHostAddress::isValidLength(addrSize)) {
                HostAddress address;
                uint16_t port = 0;
                NeltoHostAddress(addr, addrSize).toHostAddressAndPort(address, port);
            }
        }
    }
    return 0;
}
