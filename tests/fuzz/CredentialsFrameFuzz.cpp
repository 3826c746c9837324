// libFuzzer target for the credentials-server frame reader: the input is
// delivered to the reader in pieces whose sizes the input also chooses, as
// reads of the link's stream complete; each complete message is decoded with
// the reply tables. AddressSanitizer reports any read or write outside.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/usercred/UC_readMessage.h"
#include "relay/core/usercred/tqTokenMappedByteBuffer.h"
#include "relay/core/usercred/tqUCTokens.h"

using namespace Kesp;

namespace {

// A stream whose reads the driver completes by hand.
struct HandStream : IStream {
    // These three fields describe the one read now waiting; a null handler means that none is.
    void* buffer = nullptr;
    int64_t size = 0;
    IStreamReadHandler* handler = nullptr;
    // Reports every write as fully accepted and drops the bytes.
    int64_t writeData(const void*, int64_t length) override { return length; }
    // Only notes the request. The read completes later, when the driver loop copies bytes in and
    // calls the handler.
    void asyncReadData(void* b, int64_t s, IStreamReadHandler* h) override {
        buffer = b;
        size = s;
        handler = h;
    }
    int32_t close() override { return 0; }
    void detachFromCurrentThread() override {}
    void attachToThread(Thread*) override {}
};

struct Reader : UC_readMessage {
    explicit Reader(IStream* s) : UC_readMessage(s) {}
    bool complete = false;
    bool ended = false;
    void messageComplete() override { complete = true; }
    void disconnect() override { ended = true; }
    void next() {
        // Cleared before arming, so a completion reported during arm() would not be wiped out.
        complete = false;
        arm();
    }
    tqTokenMappedByteBuffer message() {
        return tqTokenMappedByteBuffer(messageStart(), static_cast<int>(messageLength()));
    }
};

// Tries the message against each reply table in turn, whatever kind it is. Results are discarded
// and the variables reused, because only the memory accesses made while unpacking matter.
void decode(const tqTokenMappedByteBuffer& m) {
    std::string code, text;
    uint32_t a = 0, b = 0, c = 0, d = 0, status = 0;
    tqDynaByteBuffer cert, blob;
    std::vector<tqDynaByteBuffer> list;
    tqUCTokenVersionRead v(a);
    tqUCTokenCertificateRead ce(cert);
    tqUCTokenPrivateKeyRead bl(blob);
    tqUCTokenStatusRead st(status);
    tqUCTokenUserMinRead u1(b);
    tqUCTokenUserMaxRead u2(c);
    tqUCTokenDeviceMinRead d1(d);
    tqUCTokenDeviceMaxRead d2(a);
    tqUCTokenLocalesRead lo(text);
    tqUCTokenInvitationListRead gl(list);
    (void)m.unpackTokens(code, {&v, &ce, &bl, &st});
    (void)m.unpackTokens(code, {&u1, &u2, &d1, &d2, &st});
    (void)m.unpackTokens(code, {&lo, &st});
    (void)m.unpackTokens(code, {&gl, &st});
    (void)m.unpackTokens(code, {&st});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    HandStream stream;
    Reader reader(&stream);
    // Ranges from 1 to 61, never 0: a first byte of 130 gives 130 % 61 + 1 = 9.
    const uint8_t step = static_cast<uint8_t>(data[0] % 61 + 1);  // piece size
    size_t at = 1;
    reader.next();
    // The cap ends the loop even if the reader kept completing messages without consuming input,
    // as decoding rounds don't advance the position.
    for (int rounds = 0; rounds < 4096 && !reader.ended; ++rounds) {
        if (reader.complete) {
            decode(reader.message());
            reader.next();
            continue;
        }
        // Input may run out in the middle of a message, which is then simply left unfinished.
        if (stream.handler == nullptr || at >= size) break;
        // Never more than the reader asked for, the piece size or what is left. With a request of
        // 20, a piece size of 9 and ample input, the reader gets 9 bytes and has to cope with a
        // short read.
        const size_t n = std::min(std::min(static_cast<size_t>(stream.size), static_cast<size_t>(step)), size - at);
        IStreamReadHandler* handler = stream.handler;
        void* buffer = stream.buffer;
        // Emptied before the handler runs, because the handler may request the next read from
        // inside readData(); clearing afterwards would lose that request and end the loop early.
        stream.handler = nullptr;
        std::memcpy(buffer, data + at, n);
        at += n;
        handler->readData(buffer, static_cast<int64_t>(n));
    }
    return 0;
}
