#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kesp {

class HostAddress;

/// MESSAGE-INTEGRITY of a message whose total length, once the attribute is
/// appended, is `totalLength`: HMAC-SHA1 keyed with the key text's bytes over
/// the first totalLength - 24 bytes, with the header length counting the
/// attribute. The header's length field is restored afterwards.
bool tqComputeIntegrity(uint8_t* message, int totalLength, const std::string& key, uint8_t* output);

/// CRC-32 (reflected 0xEDB88320, initial all ones, final complement); 0 for no bytes.
uint32_t freebsd_crc32(const void* bytes, size_t length);

/// The 8-byte address block: 0, family 1, port, IPv4 address; XORed with the
/// magic cookie when `xorForm`. False for port 0 or anything but a valid IPv4 address.
bool tqHostPort_to_Block(const HostAddress& address, uint16_t port, bool xorForm, uint8_t* block);
/// Reads an 8-byte block; false unless it starts 0, 1 and holds a valid IPv4 address.
bool tqBlock_to_HostPort(const uint8_t* block, bool xorForm, HostAddress* address, uint16_t* port);

/// The non-empty pieces of `text` between one-character separators; always true.
bool tqStunned_stringSplit(std::vector<std::string>& output, const std::string& text, const std::string& separator);

}  // namespace Kesp
