// libFuzzer target for what a proxy answers before the tunnel is open: the
// bytes are read as a SOCKS5 answer and as an HTTP reply to CONNECT.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/HTTPMessage.h"
#include "platform/net/detail/ProxyReplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that reading one byte past the input is caught.
    std::vector<uint8_t> input(data, data + size);

    pf::detail::SOCKSReply socks = pf::detail::readSOCKSReply(std::span<const uint8_t>(input));
    if (socks.connected && (socks.length > input.size() || socks.error || socks.incomplete)) std::abort();
    if (socks.error && (socks.connected || socks.incomplete)) std::abort();

    pf::detail::ConnectReply reply =
        pf::detail::readConnectReply(std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    if (int(reply.open) + int(reply.incomplete) + int(reply.refusal != nullptr) + int(reply.error != nullptr) > 1)
        std::abort();
    if (reply.refusal) {
        const long status = reply.refusal->responseStatusCode();
        if (status >= 200 && status < 300) std::abort();
        (void)reply.refusal->headerFieldValue("Proxy-Authenticate");
        (void)reply.refusal->allHeaderFields();
    }
    return 0;
}
