// libFuzzer target for the pseudo-TCP's segment parser and processing. The
// first byte picks the state the input meets (listening, connecting, or
// established with a peer's connect already taken); the rest is a series of
// datagrams, each a 2-byte big-endian length and its bytes, with the clock
// moved by the low bits of each length and reads and sends in between.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "relay/connect/p2p/PseudoTcp.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"

using namespace Kesp;

namespace {

struct SilentNotify : IPseudoTcpNotify {
    void OnTcpOpen(IPseudoTcp*) override {}
    void OnTcpReadable(IPseudoTcp*) override {}
    void OnTcpWriteable(IPseudoTcp*) override {}
    void OnTcpClosed(IPseudoTcp*, uint32_t) override {}
    WriteResult TcpWritePacket(IPseudoTcp*, const char* buffer, size_t length) override {
        // Touch every byte the protocol hands out.
        unsigned sum = 0;
        for (size_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(buffer[i]);
        return sum == 0xFFFFFFFF ? WR_FAIL : WR_SUCCESS;
    }
    void Log(int, const char*, va_list) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 18) return 0;
    static ManualTimeSource clock;
    TimeSource::install(&clock);
    SilentNotify notify;
    cricket::PseudoTcp tcp(&notify, 0);
    const uint8_t mode = data[0] % 4;
    if (mode == 3) tcp.NotifyMTU(1492);
    if (mode >= 1) tcp.Connect();
    if (mode >= 2) {
        const uint8_t connect[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x40, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        uint8_t withOptions[28];
        for (int i = 0; i < 28; ++i) withOptions[i] = connect[i];
        withOptions[24] = 0;
        withOptions[25] = 3;
        withOptions[26] = 1;
        withOptions[27] = 1;
        tcp.NotifyPacket(reinterpret_cast<const char*>(withOptions), sizeof withOptions);
    }
    std::vector<char> readBuffer(70000);
    size_t at = 1;
    while (at + 2 <= size) {
        const size_t length = (static_cast<size_t>(data[at]) << 8) | data[at + 1];
        at += 2;
        const size_t n = length < size - at ? length : size - at;
        // An exact-size copy of each datagram.
        std::vector<char> datagram(data + at, data + at + n);
        tcp.NotifyPacket(datagram.data(), datagram.size());
        at += n;
        clock.advanceMilliseconds(length & 0x3FF);
        long timeout = 0;
        if (tcp.GetNextClock(0, timeout)) tcp.NotifyClock(0);
        (void)tcp.Recv(readBuffer.data(), (length & 0x1F) * 1000 + 1);
        if (length & 0x8000) (void)tcp.Send(readBuffer.data(), length & 0x7FFF);
    }
    TimeSource::install(nullptr);
    return 0;
}
