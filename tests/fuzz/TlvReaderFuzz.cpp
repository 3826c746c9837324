// libFuzzer target for the TLV reader: any input is read through every read
// operation and a table of every type code; AddressSanitizer reports a read
// or write outside the input or the destinations.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

using namespace Kesp;

// The same bytes go through check, a split two levels deep, a lookup by tag and two table reads,
// one optional and one strict, which share their destinations.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The shift binds first, so inputs above 4194304 bytes are skipped.
    if (size > 1 << 22) return 0;

    // An exact-size copy, so that reading one byte past the input is caught.
    std::vector<uint8_t> input(data, data + size);
    tqDeserialize reader(input.data(), static_cast<uint32_t>(input.size()));

    (void)reader.check();
    std::vector<TQ_CHUNK> split;
    if (reader.split(split)) {
        for (const TQ_CHUNK& c : split) {
            // The first and last byte stand for both ends of the chunk's range; an empty chunk has
            // neither.
            if (c.length) (void)(c.value[0] + c.value[c.length - 1]);
            // Each value is taken as a TLV sequence of its own, whether or not it was meant as
            // one.
            tqDeserialize nested(c.value, c.length);
            std::vector<TQ_CHUNK> inner;
            (void)nested.split(inner);
        }
    }
    (void)reader.lookupTlv(tqTag("BLST"));

    // The table below holds the addresses of these variables, so they must live as long as it
    // does.
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    uint128_t u128;
    uint8_t bytes[16];
    uint32_t capacity = sizeof bytes;
    const uint8_t* pointer = nullptr;
    uint32_t pointerSize = 0;
    std::vector<TQ_CHUNK> chunks;
    std::string text;
    tqDynaByteBuffer dyna;
    // Just 8 bytes, so an input easily carries a value too long for it.
    uint8_t mappedMemory[8];
    tqMappedByteBuffer mapped(mappedMemory, sizeof mappedMemory);
    std::vector<tqDynaByteBuffer> list;
    TQ_PARAM_DESC table[] = {
        TQ_PARAM_DESC::u8(tqTag("U8__"), &u8),
        TQ_PARAM_DESC::u16(tqTag("U16_"), &u16),
        TQ_PARAM_DESC::u32(tqTag("U32_"), &u32),
        TQ_PARAM_DESC::u64(tqTag("U64_"), &u64),
        TQ_PARAM_DESC::u128(tqTag("U128"), &u128),
        TQ_PARAM_DESC::bytes(tqTag("BYTE"), bytes, &capacity),
        TQ_PARAM_DESC::pointer(tqTag("PTR_"), &pointer, &pointerSize),
        TQ_PARAM_DESC::chunks(tqTag("CHNK"), &chunks),
        TQ_PARAM_DESC::string(tqTag("STR_"), &text),
        TQ_PARAM_DESC::byteBuffer(tqTag("DYNA"), &dyna),
        TQ_PARAM_DESC::byteBuffer(tqTag("MAPD"), &mapped),
        TQ_PARAM_DESC::bufferList(tqTag("BLST"), &list),
        {tqTag("UNKN"), 13, &u8, false, nullptr},
    };
    int read = 0;
    (void)reader.multiReadOptional(table, read);
    // Passed by address, the capacity may have been changed by the first read; it goes back to 16
    // before the second.
    capacity = sizeof bytes;
    // The destinations are looked at only after a successful read, as a failed one may leave them
    // half filled.
    if (reader.multiRead(table)) {
        for (const tqDynaByteBuffer& item : list) {
            if (item.size()) (void)(item.getPointer()[0] + item.getPointer()[item.size() - 1]);
        }
        // A size of 0 also covers a pointer that is still null.
        if (pointerSize) (void)(pointer[0] + pointer[pointerSize - 1]);
    }
    return 0;
}
