#include "relay/connect/mux/tqMuxerFrame.h"

#include "relay/connect/mux/tqMuxerChecksum.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

#include <algorithm>
#include <cstring>

namespace Kesp {

tqMuxerFrameLayout::tqMuxerFrameLayout(int u) : unit(u), mask(u > 0 ? u - 1 : 0) {
    KESP_ASSERT(u >= 0 && (u & (u - 1)) == 0);
    maxFrameSize = u > 0 ? (MUXER_PACKET_MAX_SIZE / u) * u : MUXER_PACKET_MAX_SIZE;
}

int tqMuxerFrameLayout::finishFrame(uint8_t* out, uint8_t slot, int length) const {
    KESP_ASSERT(length >= 0 && length <= maxPayload());
    const int padding = paddingFor(length);
    out[0] = kMuxerFrameMarker;
    out[1] = slot;
    out[2] = static_cast<uint8_t>(length & 0xFF);
    out[3] = static_cast<uint8_t>(length >> 8);
    out[4] = static_cast<uint8_t>(padding);
    out[5] = tqMuxerChecksum::xorify(out + PKT_HEADER_SIZE, static_cast<size_t>(length));
    std::memset(out + PKT_HEADER_SIZE + length, 0, static_cast<size_t>(padding));
    return PKT_HEADER_SIZE + length + padding;
}

int tqMuxerFrameLayout::buildStreamFrame(uint8_t* out, uint8_t slot, const uint8_t* payload, int length) const {
    KESP_ASSERT(length >= 0 && length <= maxPayload());
    if (length > 0) std::memmove(out + PKT_HEADER_SIZE, payload, static_cast<size_t>(length));
    return finishFrame(out, slot, length);
}

int tqMuxerFrameLayout::buildAdminFrame(uint8_t* out, uint32_t command, const uint8_t* body, int bodyLength) const {
    if (bodyLength < 0 || bodyLength > kMuxerAdminBodyMax) return -1;
    uint8_t* p = out + PKT_HEADER_SIZE;
    p[0] = kMuxerAdminMarker;
    p[1] = static_cast<uint8_t>(bodyLength & 0xFF);
    p[2] = static_cast<uint8_t>(bodyLength >> 8);
    p[3] = static_cast<uint8_t>(command >> 24);
    p[4] = static_cast<uint8_t>(command >> 16);
    p[5] = static_cast<uint8_t>(command >> 8);
    p[6] = static_cast<uint8_t>(command);
    if (bodyLength > 0) std::memcpy(p + kMuxerAdminHeaderSize, body, static_cast<size_t>(bodyLength));
    return finishFrame(out, 0, kMuxerAdminHeaderSize + bodyLength);
}

TQ_FCC2String::TQ_FCC2String(uint32_t command) {
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(command >> (24 - 8 * i));
        text[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    text[4] = 0;
}

tqMuxerAdminCheck checkAdminMessage(const uint8_t* payload, int length, uint32_t& command, const uint8_t*& body,
                                    int& bodyLength) {
    if (length < kMuxerAdminHeaderSize) return tqMuxerAdminCheck::TooShort;
    if (payload[0] != kMuxerAdminMarker) return tqMuxerAdminCheck::BadHeader;
    const int declared = payload[1] | payload[2] << 8;
    if (declared + kMuxerAdminHeaderSize != length) return tqMuxerAdminCheck::SizeMismatch;
    command = static_cast<uint32_t>(payload[3]) << 24 | static_cast<uint32_t>(payload[4]) << 16 |
              static_cast<uint32_t>(payload[5]) << 8 | payload[6];
    body = payload + kMuxerAdminHeaderSize;
    bodyLength = declared;
    return tqMuxerAdminCheck::Ok;
}

bool tqMuxerFrameReader::processHeader(const uint8_t* header) {
    std::memcpy(header_, header, PKT_HEADER_SIZE);
    if (header_[0] != kMuxerFrameMarker) {
        fault_ = Fault::SyncLost;
        return false;
    }
    length_ = header_[2] | header_[3] << 8;
    padding_ = header_[4];
    if (length_ + padding_ >= kMuxerMaxPayloadAndPadding) {
        fault_ = Fault::TooBig;
        return false;
    }
    if (length_ + padding_ == 0) {
        // Nothing would follow: the sender lost its footing.
        fault_ = Fault::Empty;
        return false;
    }
    return true;
}

bool tqMuxerFrameReader::deliver(const uint8_t* payload, Sink& sink) {
    computed_ = tqMuxerChecksum::xorify(payload, static_cast<size_t>(length_));
    if (computed_ != header_[5]) {
        fault_ = Fault::BadChecksum;
        return false;
    }
    sink.frame(header_[1], payload, length_);
    return true;
}

bool tqMuxerFrameReader::feed(const uint8_t* data, size_t length, Sink& sink) {
    bool given = false;  // payloads the sink may still hold
    while (fault_ == Fault::None && length > 0) {
        if (held_ == 0 && length >= static_cast<size_t>(PKT_HEADER_SIZE)) {
            // Whole frames in the caller's bytes go on from there, uncopied.
            if (!processHeader(data)) break;
            const size_t whole = static_cast<size_t>(PKT_HEADER_SIZE + length_ + padding_);
            if (length >= whole) {
                if (!deliver(data + PKT_HEADER_SIZE, sink)) break;
                given = true;
                data += whole;
                length -= whole;
                continue;
            }
            wantPayload_ = true;
        }
        if (given) {
            sink.settle();
            given = false;
        }
        const size_t need = wantPayload_ ? static_cast<size_t>(PKT_HEADER_SIZE + length_ + padding_) : PKT_HEADER_SIZE;
        const size_t take = std::min(length, need - held_);
        std::memcpy(buffer_ + held_, data, take);
        held_ += take;
        data += take;
        length -= take;
        if (held_ < need) break;
        if (!wantPayload_) {
            if (!processHeader(buffer_)) break;
            wantPayload_ = true;
            continue;
        }
        wantPayload_ = false;
        held_ = 0;
        if (!deliver(buffer_ + PKT_HEADER_SIZE, sink)) break;
        given = true;
    }
    if (given) sink.settle();
    return fault_ == Fault::None;
}

}  // namespace Kesp
