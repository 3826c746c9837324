// libFuzzer target for what Cast receivers send: the first line is the
// namespace, the rest the message. Media and receiver messages are read; a
// media status that reads must write out and read back the same, and the
// media channel takes any message without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/media/cast/CastMediaControlChannel.h"
#include "platform/media/cast/CastMessages.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzz::pieces(data, size, 2);
    const pf::CastInboundMessage inbound = pf::readCastMessage(parts[0], parts[1]);
    if (inbound.kind == pf::CastInboundMessage::Kind::Media) {
        for (const auto& status : inbound.media->status) {
            const pf::Dictionary written = pf::castMediaStatusJSON(*status);
            auto again = pf::readCastMediaStatus(pf::Value(written));
            if (!again || !(pf::castMediaStatusJSON(*again) == written)) std::abort();
        }
        if (!inbound.media->wellFormed && !inbound.media->status.empty()) std::abort();
    }
    if (inbound.kind == pf::CastInboundMessage::Kind::Receiver && !inbound.receiver->wellFormed &&
        (!inbound.receiver->applications.empty() || inbound.receiver->volumeLevel))
        std::abort();
    if (inbound.kind == pf::CastInboundMessage::Kind::Text && inbound.text != parts[1]) std::abort();

    // The channel reads it as its own (not connected: nothing goes out).
    static const auto channel = pf::CastMediaControlChannel::create();
    channel->didReceiveTextMessage(parts[1]);
    (void)channel->approximateStreamPosition();
    return 0;
}
