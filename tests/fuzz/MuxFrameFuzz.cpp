// libFuzzer target for the multiplexer's frame reader: the first input byte
// picks the piece size the link bytes arrive in; every sound slot-0 frame is
// checked as an admin message and read with each admin reader.
#include <cstddef>
#include <cstdint>

#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/connect/mux/tqMuxerMessage.h"

using namespace Kesp;

namespace {

struct Sink : tqMuxerFrameReader::Sink {
    void frame(uint8_t slot, const uint8_t* payload, int length) override {
        if (slot != 0) return;
        uint32_t command = 0;
        const uint8_t* body = nullptr;
        int n = 0;
        if (checkAdminMessage(payload, length, command, body, n) != tqMuxerAdminCheck::Ok) return;
        uint32_t a = 0, b = 0, c = 0;
        uint16_t s = 0;
        bool f = false;
        (void)tqMuxerMessage::analyzeSTRQ(n, body, a, b);
        (void)tqMuxerMessage::analyzeSTRR(n, body, a, b, f);
        (void)tqMuxerMessage::analyzeCNTQ(n, body, s, a, c);
        (void)tqMuxerMessage::analyzeCNTR(n, body, s, a, c);
        (void)tqMuxerMessage::analyzeDCNQ(n, body, s);
        (void)tqMuxerMessage::analyzeDCNR(n, body, s, a);
        (void)tqMuxerMessage::analyzePingOrPong(n, body, a);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 64;
    tqMuxerFrameReader reader(16);
    Sink sink;
    for (size_t i = 1; i < size; i += piece) {
        const size_t n = size - i < piece ? size - i : piece;
        if (!reader.feed(data + i, n, sink)) break;
    }
    return 0;
}
