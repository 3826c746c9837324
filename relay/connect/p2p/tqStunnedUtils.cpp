#include "relay/connect/p2p/tqStunnedUtils.h"

#include "relay/connect/p2p/tqStunnedTypes.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <array>
#include <cstdio>

namespace Kesp {

namespace {

std::array<uint32_t, 256> makeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

uint32_t freebsd_crc32(const void* bytes, size_t length) {
    static const std::array<uint32_t, 256> table = makeCrcTable();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool tqComputeIntegrity(uint8_t* message, int totalLength, const std::string& key, uint8_t* output) {
    if (message == nullptr || output == nullptr || totalLength < STUN_HEADER_SIZE + 24) {
        Logger::Warning("tqComputeIntegrity", "Error computing Stun HMAC\n");
        return false;
    }
    const uint8_t saved[2] = {message[2], message[3]};
    const int length = totalLength - STUN_HEADER_SIZE;
    message[2] = static_cast<uint8_t>(length >> 8);
    message[3] = static_cast<uint8_t>(length);
    static const uint8_t kNoKey = 0;
    const uint8_t* keyBytes = key.empty() ? &kNoKey : reinterpret_cast<const uint8_t*>(key.data());
    const bool ok = HmacSha1(message, static_cast<size_t>(totalLength - 24), keyBytes, key.size(), output);
    message[2] = saved[0];
    message[3] = saved[1];
    if (!ok) Logger::Warning("tqComputeIntegrity", "Error computing Stun HMAC\n");
    return ok;
}

bool tqHostPort_to_Block(const HostAddress& address, uint16_t port, bool xorForm, uint8_t* block) {
    if (port == 0 || !address.isValid() || address.type() != HostAddress::IPv4) return false;
    uint8_t ip[16];
    size_t n = sizeof ip;
    if (!address.toBytes(ip, &n) || n != 4) return false;
    uint16_t p = port;
    uint32_t a = (uint32_t(ip[0]) << 24) | (uint32_t(ip[1]) << 16) | (uint32_t(ip[2]) << 8) | ip[3];
    if (xorForm) {
        p ^= static_cast<uint16_t>(STUN_MAGIC_COOKIE >> 16);
        a ^= STUN_MAGIC_COOKIE;
    }
    block[0] = 0;
    block[1] = 1;
    block[2] = static_cast<uint8_t>(p >> 8);
    block[3] = static_cast<uint8_t>(p);
    block[4] = static_cast<uint8_t>(a >> 24);
    block[5] = static_cast<uint8_t>(a >> 16);
    block[6] = static_cast<uint8_t>(a >> 8);
    block[7] = static_cast<uint8_t>(a);
    return true;
}

bool tqBlock_to_HostPort(const uint8_t* block, bool xorForm, HostAddress* address, uint16_t* port) {
    if (block[0] != 0 || block[1] != 1) return false;
    uint16_t p = static_cast<uint16_t>((block[2] << 8) | block[3]);
    uint32_t a = (uint32_t(block[4]) << 24) | (uint32_t(block[5]) << 16) | (uint32_t(block[6]) << 8) | block[7];
    if (xorForm) {
        p ^= static_cast<uint16_t>(STUN_MAGIC_COOKIE >> 16);
        a ^= STUN_MAGIC_COOKIE;
    }
    char text[16];
    snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(a >> 24), static_cast<int>((a >> 16) & 0xFF),
             static_cast<int>((a >> 8) & 0xFF), static_cast<int>(a & 0xFF));
    const HostAddress parsed(text);
    if (!parsed.isValid()) return false;
    *address = parsed;
    *port = p;
    return true;
}

bool tqStunned_stringSplit(std::vector<std::string>& output, const std::string& text, const std::string& separator) {
    output.clear();
    const char sep = separator.empty() ? '\0' : separator[0];
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(sep, from);
        if (at == std::string::npos) break;
        if (at > from) output.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    if (from < text.size()) output.push_back(text.substr(from));
    return true;
}

}  // namespace Kesp
