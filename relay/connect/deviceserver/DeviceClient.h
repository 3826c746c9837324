#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Kesp {

class DeviceClientPrivate;
class DeviceID;
class HostAddress;
class tqByteBuffer;
class tqDynaByteBuffer;

/// Synchronous client of the device server: one TCP connection, opened on
/// the first request and again after it closed, one request at a time.
/// A request blocks its thread while it runs the thread's library events.
class DeviceClient {
public:
    using DeviceStatus = uint8_t;

    enum Result : int {
        kOk = 0,
        kNoConnection = 1,
        kTimeout = 2,
        kBadHeader = 4,
        kBadChecksum = 5,
        kBadSequence = 6,
        kBadReplyType = 7,
        kBadPayloadType = 8,
        kBusy = 9,
        kBadRecords = 10,
    };

    /// Capability bit of the extended status: the device can do ICE.
    static constexpr uint32_t kCapabilityIce = 1;
    /// For connecting and for each reply.
    static constexpr uint32_t kTimeoutMs = 5000;

    DeviceClient();
    ~DeviceClient();
    DeviceClient(const DeviceClient&) = delete;
    DeviceClient& operator=(const DeviceClient&) = delete;

    /// One status per asked device, in order. An empty list asks nothing: 10.
    int getStatus(const std::vector<DeviceID>& devices, std::vector<DeviceStatus>& statuses);
    /// Request 68, falling back to the plain status (capabilities then 0).
    int getExtendedStatus(const DeviceID& device, DeviceStatus& status, uint32_t& capabilities);
    int getDirectAddress(const DeviceID& device, HostAddress& address, uint16_t& port, bool& isInternal);
    int getRelayAddress(const DeviceID& device, HostAddress& address, uint16_t& port, uint64_t& session);
    int getIcedOffer(const DeviceID& device, const tqByteBuffer& localOffer, uint64_t& session,
                     tqDynaByteBuffer& deviceOffer);

private:
    std::unique_ptr<DeviceClientPrivate> _c;
};

}  // namespace Kesp
