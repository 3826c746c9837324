/*
 * Reads the small JSON messages a page sends about frames and sound, and packs the binary and text
 * messages that go back to it. Each builder returns a complete message of its own and keeps no
 * state, so the calls need no order.
 */
#include "platform/ui/internal/ScreenMedia.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace pf::internal {

std::optional<ScreenMediaMessage> parseScreenMediaMessage(const std::string& message) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // line turns into none.
    const nlohmann::json j = nlohmann::json::parse(message, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const auto type = j.find("type");
    if (type == j.end() || !type->is_string()) return std::nullopt;
    if (*type == "taken") return ScreenMediaMessage{ScreenMediaMessage::Kind::Taken};
    if (*type == "sound") {
        const auto on = j.find("on");
        if (on == j.end() || !on->is_boolean()) return std::nullopt;
        return ScreenMediaMessage{on->get<bool>() ? ScreenMediaMessage::Kind::SoundOn
                                                  : ScreenMediaMessage::Kind::SoundOff};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> screenSoundMessage(long stream, const std::int16_t* samples, std::size_t frames,
                                             double mediaTime) {
    // The header is 4 bytes of tag, 4 of stream and 8 of time; a stereo frame takes 4 more, so 10
    // frames make 56 bytes.
    std::vector<std::uint8_t> out(16 + frames * 4);
    std::memcpy(out.data(), "PCM1", 4);
    // The width of long differs between platforms, so the id is narrowed to the fixed four bytes
    // of the layout.
    const auto id = static_cast<std::uint32_t>(stream);
    // This machine is little-endian, as the page reads them.
    std::memcpy(out.data() + 4, &id, 4);
    std::memcpy(out.data() + 8, &mediaTime, 8);
    std::memcpy(out.data() + 16, samples, frames * 4);
    return out;
}

std::vector<std::uint8_t> screenRegionMessage(long left, long top, const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> out(12 + jpeg.size());
    std::memcpy(out.data(), "RGN1", 4);
    const auto x = static_cast<std::uint32_t>(left), y = static_cast<std::uint32_t>(top);
    std::memcpy(out.data() + 4, &x, 4);
    std::memcpy(out.data() + 8, &y, 4);
    std::memcpy(out.data() + 12, jpeg.data(), jpeg.size());
    return out;
}

std::string screenSoundControl(long stream, const char* event) {
    return nlohmann::json{{"type", "sound"}, {"stream", stream}, {"event", event}}.dump();
}

}  // namespace pf::internal
