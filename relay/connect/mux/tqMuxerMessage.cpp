#include "relay/connect/mux/tqMuxerMessage.h"

#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <iterator>

namespace Kesp::tqMuxerMessage {

namespace {

constexpr const char* kTag = "muxer";

bool queue(tqMuxerAdminSender& to, uint32_t command, const tqSerialize& writer, const char* failure) {
    if (!writer.isValid()) {
        if (failure != nullptr) Logger::Warning(kTag, "%s", failure);
        return false;
    }
    return to.sendAdminPacket(command, writer.start(), writer.used());
}

template <size_t N>
bool readAll(int length, const uint8_t* body, TQ_PARAM_DESC (&table)[N]) {
    if (length < 0 || (length > 0 && body == nullptr)) return false;
    tqDeserialize reader(body, static_cast<uint32_t>(length));
    return reader.multiRead(table);
}

}  // namespace

bool sendSTRQ(tqMuxerAdminSender& to, uint32_t appCode, uint32_t appVersion) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint32_t(tqTag("VERS"), 1);
    w.writeAsUint32_t(tqTag("APPN"), appCode);
    w.writeAsUint32_t(tqTag("APPV"), appVersion);
    return queue(to, kSTRQ, w, "Error creating STRQ packet\n");
}

bool sendSTRR(tqMuxerAdminSender& to, bool accepted, uint32_t serverMagic, uint32_t serverVersion) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint32_t(tqTag("STTS"), accepted ? 0 : 5);
    w.writeAsUint32_t(tqTag("SRVN"), serverMagic);
    w.writeAsUint32_t(tqTag("SRVV"), serverVersion);
    return queue(to, kSTRR, w, "Error creating STRR packet\n");
}

bool sendConnectionRequest(tqMuxerAdminSender& to, uint16_t port, uint32_t appCode, uint32_t connectionId) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint16_t(tqTag("PORT"), port);
    w.writeAsUint32_t(tqTag("APPN"), appCode);
    w.writeAsUint32_t(kTagID, connectionId);
    return queue(to, kCNTQ, w, "Error creating CNTQ packet\n");
}

bool sendCNTR(tqMuxerAdminSender& to, uint32_t status, uint16_t slot, uint32_t connectionId) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint32_t(tqTag("STTS"), status);
    w.writeAsUint16_t(tqTag("SLOT"), slot);
    w.writeAsUint32_t(kTagID, connectionId);
    return queue(to, kCNTR, w, "Error creating CNTR packet\n");
}

bool sendDCNR(tqMuxerAdminSender& to, bool found, uint16_t slot) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint16_t(tqTag("SLOT"), slot);
    w.writeAsUint32_t(tqTag("STTS"), found ? 0 : 1);
    return queue(to, kDCNR, w, "Error creating TAG_DCNR packet\n");
}

bool sendCLSQ(tqMuxerAdminSender& to) {
    return to.sendAdminPacket(kCLSQ, nullptr, 0);
}

bool sendPingOrPong(tqMuxerAdminSender& to, bool pong, uint32_t counter) {
    uint8_t buffer[kMuxerAdminBodyMax];
    tqSerialize w(buffer, sizeof buffer);
    w.writeAsUint32_t(tqTag("COUN"), counter);
    return queue(to, pong ? kECPO : kECPI, w, "Error creating pingpong packet\n");
}

int buildDCNQ(uint8_t* out, int capacity, uint16_t slot) {
    tqSerialize w(out, static_cast<uint32_t>(capacity));
    w.writeAsUint16_t(tqTag("SLOT"), slot);
    return w.used();
}

bool analyzeSTRQ(int length, const uint8_t* body, uint32_t& appCode, uint32_t& appVersion) {
    uint32_t version = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u32(tqTag("VERS"), &version), TQ_PARAM_DESC::u32(tqTag("APPN"), &appCode),
                             TQ_PARAM_DESC::u32(tqTag("APPV"), &appVersion)};
    if (!readAll(length, body, table)) return false;
    if (version != 1) {
        Logger::Warning(kTag, "Unsupported start request version %u", version);
        return false;
    }
    return true;
}

bool analyzeSTRR(int length, const uint8_t* body, uint32_t& serverMagic, uint32_t& serverVersion, bool& accepted) {
    uint32_t status = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u32(tqTag("STTS"), &status),
                             TQ_PARAM_DESC::u32(tqTag("SRVN"), &serverMagic),
                             TQ_PARAM_DESC::u32(tqTag("SRVV"), &serverVersion)};
    if (!readAll(length, body, table)) return false;
    accepted = status == 0;
    return true;
}

bool analyzeCNTQ(int length, const uint8_t* body, uint16_t& port, uint32_t& connectionId, uint32_t& appCode) {
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u16(tqTag("PORT"), &port), TQ_PARAM_DESC::u32(tqTag("APPN"), &appCode),
                             TQ_PARAM_DESC::u32(kTagID, &connectionId)};
    return readAll(length, body, table);
}

bool analyzeCNTR(int length, const uint8_t* body, uint16_t& slot, uint32_t& status, uint32_t& connectionId) {
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u32(tqTag("STTS"), &status), TQ_PARAM_DESC::u16(tqTag("SLOT"), &slot),
                             TQ_PARAM_DESC::u32(kTagID, &connectionId)};
    return readAll(length, body, table);
}

bool analyzeDCNQ(int length, const uint8_t* body, uint16_t& slot) {
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u16(tqTag("SLOT"), &slot)};
    return readAll(length, body, table);
}

bool analyzeDCNR(int length, const uint8_t* body, uint16_t& slot, uint32_t& status) {
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u16(tqTag("SLOT"), &slot), TQ_PARAM_DESC::u32(tqTag("STTS"), &status)};
    return readAll(length, body, table);
}

bool analyzePingOrPong(int length, const uint8_t* body, uint32_t& counter) {
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u32(tqTag("COUN"), &counter)};
    return readAll(length, body, table);
}

}  // namespace Kesp::tqMuxerMessage
