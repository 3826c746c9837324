#include "relay/testkit/MuxFrameCodec.h"

#include <algorithm>
#include <cstring>

namespace kesptest {

namespace {
uint8_t xorOf(const uint8_t* bytes, size_t length) {
    // Eight bytes at a time, folded at the end: the same byte XOR, quicker.
    uint64_t wide = 0;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        wide ^= w;
    }
    uint8_t x = 0;
    for (int k = 0; k < 8; ++k) x ^= static_cast<uint8_t>(wide >> (8 * k));
    for (; i < length; ++i) x ^= bytes[i];
    return x;
}

size_t paddingFor(size_t length, int unit) {
    const size_t total = 6 + length;
    return unit > 0 && total % unit != 0 ? unit - total % unit : 0;
}
void putHeader(uint8_t* header, uint8_t slot, const uint8_t* payload, size_t length, size_t padding) {
    header[0] = 'G';
    header[1] = slot;
    header[2] = static_cast<uint8_t>(length & 0xFF);
    header[3] = static_cast<uint8_t>(length >> 8);
    header[4] = static_cast<uint8_t>(padding);
    header[5] = xorOf(payload, length);
}
}  // namespace

uint8_t muxXor(const Bytes& bytes) {
    return xorOf(bytes.data(), bytes.size());
}

void muxAppendFrame(Bytes& out, uint8_t slot, const uint8_t* payload, size_t length, int unit) {
    const size_t padding = paddingFor(length, unit);
    uint8_t header[6];
    putHeader(header, slot, payload, length, padding);
    out.insert(out.end(), header, header + 6);
    out.insert(out.end(), payload, payload + length);
    out.insert(out.end(), padding, 0);
}

size_t muxFinishFrame(uint8_t* frame, uint8_t slot, size_t length, int unit) {
    const size_t padding = paddingFor(length, unit);
    putHeader(frame, slot, frame + 6, length, padding);
    std::memset(frame + 6 + length, 0, padding);
    return 6 + length + padding;
}

Bytes muxFrame(uint8_t slot, const Bytes& payload, int unit) {
    Bytes out;
    muxAppendFrame(out, slot, payload.data(), payload.size(), unit);
    return out;
}

Bytes muxAdminFrame(const std::string& command, const Bytes& body, int unit) {
    Bytes payload(7 + body.size());
    payload[0] = 'F';
    payload[1] = static_cast<uint8_t>(body.size() & 0xFF);
    payload[2] = static_cast<uint8_t>(body.size() >> 8);
    for (size_t i = 0; i < 4 && i < command.size(); ++i) payload[3 + i] = static_cast<uint8_t>(command[i]);
    std::copy(body.begin(), body.end(), payload.begin() + 7);
    return muxFrame(0, payload, unit);
}

Bytes tlvU16(const std::string& tag, uint16_t value) {
    return tlv(tag, Bytes{static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

bool muxParse(const Bytes& bytes, size_t& offset, std::vector<MuxFrame>& out) {
    while (bytes.size() - offset >= 6) {
        const uint8_t* h = bytes.data() + offset;
        if (h[0] != 'G') return false;
        const size_t length = h[2] | h[3] << 8;
        const size_t padding = h[4];
        if (bytes.size() - offset < 6 + length + padding) break;
        MuxFrame f;
        f.slot = h[1];
        f.payload.assign(h + 6, h + 6 + length);
        f.padding = static_cast<uint8_t>(padding);
        f.checksum = h[5];
        f.size = 6 + length + padding;
        out.push_back(f);
        offset += f.size;
    }
    return true;
}

MuxAdmin muxAdmin(const MuxFrame& frame) {
    MuxAdmin a;
    const Bytes& p = frame.payload;
    if (frame.slot != 0 || p.size() < 7 || p[0] != 'F') return a;
    const size_t bodyLength = p[1] | p[2] << 8;
    if (bodyLength + 7 != p.size()) return a;
    a.command.assign(p.begin() + 3, p.begin() + 7);
    a.ok = parseTlv(p.data() + 7, bodyLength, a.records);
    return a;
}

uint32_t recordU32(const MuxAdmin& admin, const std::string& tag) {
    const Bytes* v = findRecord(admin.records, tag);
    if (v == nullptr || v->empty() || v->size() > 4) return 0xFFFFFFFF;
    return static_cast<uint32_t>(getBE(v->data(), v->size()));
}

}  // namespace kesptest
