#pragma once

#include "relay/testkit/FakePeer.h"

#include <string>
#include <vector>

namespace kesptest {

/// The multiplexer's frames and admin messages, written from the wire
/// tables (not from the library), for building and checking link bytes.
struct MuxFrame {
    uint8_t slot = 0;
    Bytes payload;
    uint8_t padding = 0;
    uint8_t checksum = 0;
    size_t size = 0;  // bytes on the wire
};

struct MuxAdmin {
    std::string command;  // four letters
    std::vector<Record> records;
    bool ok = false;
};

uint8_t muxXor(const Bytes& bytes);
/// A frame padded to the unit (0: none); checksum over the payload.
Bytes muxFrame(uint8_t slot, const Bytes& payload, int unit = 16);
/// The same frame appended to `out`.
void muxAppendFrame(Bytes& out, uint8_t slot, const uint8_t* payload, size_t length, int unit = 16);
/// The same frame around a payload already at frame + 6: writes the header
/// and zeroes the padding (room for both is the caller's); the frame size.
size_t muxFinishFrame(uint8_t* frame, uint8_t slot, size_t length, int unit = 16);
/// An admin frame: "F", body length LE, four letters, body.
Bytes muxAdminFrame(const std::string& command, const Bytes& body, int unit = 16);
Bytes tlvU16(const std::string& tag, uint16_t value);
/// Reads frames from `bytes` starting at `offset`; stops at the first one
/// that is not whole; false on a malformed header.
bool muxParse(const Bytes& bytes, size_t& offset, std::vector<MuxFrame>& out);
MuxAdmin muxAdmin(const MuxFrame& frame);
uint32_t recordU32(const MuxAdmin& admin, const std::string& tag);

}  // namespace kesptest
