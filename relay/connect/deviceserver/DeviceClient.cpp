#include "relay/connect/deviceserver/DeviceClient.h"

#include "relay/connect/deviceserver/NeltoDeviceID.h"
#include "relay/connect/deviceserver/NeltoHostAddress.h"
#include "relay/connect/deviceserver/NeltoRMI.h"
#include "relay/connect/deviceserver/NeltoServersConfig.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"
#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

#include <cstdio>
#include <span>

namespace Kesp {
namespace {

constexpr const char* kDeviceClientTag = "DeviceClient";
constexpr uint8_t kService = 59;

constexpr uint8_t kDirectAddressRequest = 10;
constexpr uint8_t kDirectAddressReply = 11;
constexpr uint8_t kRelayAddressRequest = 12;
constexpr uint8_t kRelayAddressReply = 13;
constexpr uint8_t kStatusRequest = 14;
constexpr uint8_t kStatusReply = 15;
constexpr uint8_t kIceOfferRequest = 66;
constexpr uint8_t kIceOfferReply = 67;
constexpr uint8_t kExtendedStatusRequest = 68;
constexpr uint8_t kExtendedStatusReply = 69;
// Error replies of the server, whatever was asked.
constexpr uint8_t kErrorReplyA = 247;
constexpr uint8_t kErrorReplyB = 249;

// Record framing: a 4-byte tag and up to 3 length bytes besides the value, with room to spare.
constexpr size_t kRecordOverhead = 9;
constexpr size_t kOfferOverhead = 17;
constexpr int kOfferCapacity = 2048;
// Reply payload: type byte, two bytes not read, then the records.
constexpr size_t kReplyRecordsOffset = 3;

}  // namespace

class DeviceClientPrivate : public IStreamReadHandler, public Timer {
public:
    DeviceClientPrivate();
    ~DeviceClientPrivate() override;

    int request(uint8_t type, uint8_t replyType, const std::function<bool(tqSerialize&)>& writeRecords,
                size_t payloadCapacity, std::span<TQ_PARAM_DESC> replyTable);

    void readData(void* data, int64_t length) override;
    void timeout() override;

    bool busy = false;

private:
    bool connect();
    bool send(uint8_t type, uint32_t payloadLength);
    bool writeFrame();
    int waitReply(uint8_t replyType, std::span<TQ_PARAM_DESC> replyTable);
    void dropConnection();
    void readIdleByte();

    HostAddress address_;
    uint16_t port_ = 0;
    NeltoRMI frame_{kService};
    uint16_t sequence_ = 0;
    TcpStream* stream_ = nullptr;
    bool timedOut_ = false;
    int readState_ = 0;
    int32_t received_ = 0;
    uint8_t idleByte_ = 0;
};

DeviceClientPrivate::DeviceClientPrivate() {
    NeltoServersConfig config;
    config.deviceServerHostAndPort(address_, port_);
}

DeviceClientPrivate::~DeviceClientPrivate() {
    Timer::stop();
    if (readState_ != 0) Logger::Message(kDeviceClientTag, "Destroying DeviceClient while not parked!\n");
    if (stream_ != nullptr) {
        stream_->close();
        delete stream_;
        stream_ = nullptr;
    }
}

void DeviceClientPrivate::dropConnection() {
    Logger::Message(kDeviceClientTag, "Closing server connection");
    if (stream_ != nullptr) {
        stream_->close();
        delete stream_;
        stream_ = nullptr;
    }
}

bool DeviceClientPrivate::connect() {
    if (stream_ != nullptr) return true;
    if (!address_.isValid()) return false;
    TcpStreamFactory::StreamConfiguration config;
    stream_ = TcpStreamFactory::getInstanceAndConnectTimeout(address_, port_, DeviceClient::kTimeoutMs,
                                                             &TcpStreamFactory::basicConfiguration, &config);
    Logger::Message(kDeviceClientTag, "Connecting to %s:%d ... %s", address_.toString().c_str(), port_,
                    stream_ != nullptr ? "OK" : "NOPE");
    if (stream_ == nullptr) return false;
    readState_ = 1;
    received_ = 0;
    frame_.beginRead();
    stream_->asyncReadData(frame_.readBuffer(), 1, this);
    return true;
}

bool DeviceClientPrivate::writeFrame() {
    const uint8_t* p = frame_.writeBuffer();
    size_t left = frame_.writeBufferSz();
    while (left > 0) {
        const int64_t n = stream_->writeData(p, static_cast<int64_t>(left));
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

bool DeviceClientPrivate::send(uint8_t type, uint32_t payloadLength) {
    if (!connect()) return false;
    ++sequence_;
    frame_.Write8(frame_.messageBuffer(), type);
    frame_.beginWrite(type, sequence_, NeltoRMI::kRequestFlags);
    frame_.finishWrite(payloadLength);
    if (!writeFrame()) {
        dropConnection();
        if (!connect() || !writeFrame()) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Error : fatal\n");
            return false;
        }
    }
    readState_ = 1;
    received_ = 0;
    frame_.beginRead();
    // The frame's buffer may have moved while the request was built: read into where it is now.
    if (stream_ != nullptr) stream_->asyncReadData(frame_.readBuffer(), 1, this);
    return true;
}

void DeviceClientPrivate::readIdleByte() {
    if (stream_ != nullptr) stream_->asyncReadData(&idleByte_, 1, this);
}

void DeviceClientPrivate::readData(void* data, int64_t length) {
    if (data == nullptr || length <= 0) {
        Logger::Warning(kDeviceClientTag, "Link is going down");
        dropConnection();
        readState_ = 0;
        return;
    }
    if (stream_ == nullptr) {
        Logger::Warning(kDeviceClientTag, "OOops ! This should not happen");
        return;
    }
    switch (readState_) {
        case 1: {
            received_ += static_cast<int32_t>(length);
            if (received_ < static_cast<int32_t>(NeltoRMI::kHeaderSize)) {
                stream_->asyncReadData(frame_.readBuffer() + received_, NeltoRMI::kHeaderSize - received_, this);
                return;
            }
            if (!frame_.receivedData(frame_.readBuffer(), NeltoRMI::kHeaderSize)) {
                // Announces more than any reply holds: nothing sensible follows on this connection.
                dropConnection();
                readState_ = 0;
                return;
            }
            received_ = 0;
            readState_ = 2;
            if (frame_.isComplete()) {  // no payload
                readState_ = 0;
                readIdleByte();
                return;
            }
            stream_->asyncReadData(frame_.readBuffer(), static_cast<int64_t>(frame_.readBufferSz()), this);
            return;
        }
        case 2: {
            received_ += static_cast<int32_t>(length);
            const size_t missing = frame_.readBufferSz();
            if (static_cast<size_t>(received_) < missing) {
                stream_->asyncReadData(frame_.readBuffer() + received_, static_cast<int64_t>(missing - received_),
                                       this);
                return;
            }
            (void)frame_.receivedData(frame_.readBuffer(), missing);
            readState_ = 0;
            received_ = 0;
            readIdleByte();
            return;
        }
        default:
            Logger::Warning(kDeviceClientTag, "OOops ! out of band data, This should not happen");
            readIdleByte();
            return;
    }
}

void DeviceClientPrivate::timeout() {
    timedOut_ = true;
    Timer::stop();
}

int DeviceClientPrivate::waitReply(uint8_t replyType, std::span<TQ_PARAM_DESC> replyTable) {
    if (stream_ == nullptr) return DeviceClient::kNoConnection;
    timedOut_ = false;
    Timer::start(DeviceClient::kTimeoutMs);
    for (;;) {
        if (frame_.isComplete() && readState_ == 0) {
            Timer::stop();
            break;
        }
        Application::ProcessEvents(true);
        if (timedOut_) {
            dropConnection();
            readState_ = 0;
            return DeviceClient::kTimeout;
        }
        if (stream_ == nullptr) {
            Timer::stop();
            return DeviceClient::kNoConnection;
        }
    }
    if (!frame_.checkHeaderIntegrity()) return DeviceClient::kBadHeader;
    if (!frame_.checkDataIntegrity()) return DeviceClient::kBadChecksum;
    if (frame_.sequenceNumber() != sequence_) return DeviceClient::kBadSequence;
    const uint8_t type = frame_.messageType();
    if (type == kErrorReplyA || type == kErrorReplyB || type != replyType) return DeviceClient::kBadReplyType;
    const uint32_t length = frame_.payloadLength();
    if (length < 1 || frame_.Read8(frame_.messageBuffer()) != replyType) return DeviceClient::kBadPayloadType;
    if (length < kReplyRecordsOffset) return DeviceClient::kBadRecords;
    tqDeserialize reader(frame_.messageBuffer() + kReplyRecordsOffset, length - kReplyRecordsOffset);
    int numberRead = 0;
    if (!reader.multiReadOptional(replyTable, numberRead)) return DeviceClient::kBadRecords;
    return DeviceClient::kOk;
}

int DeviceClientPrivate::request(uint8_t type, uint8_t replyType, const std::function<bool(tqSerialize&)>& writeRecords,
                                 size_t payloadCapacity, std::span<TQ_PARAM_DESC> replyTable) {
    if (busy) return DeviceClient::kBusy;
    busy = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{busy};
    frame_.reserve(payloadCapacity);
    tqSerialize writer(frame_.messageBuffer() + 1, static_cast<uint32_t>(frame_.messageBufferSz() - 1));
    const bool ok = writeRecords(writer) && writer.isValid();
    KESP_ASSERT(ok);
    if (!send(type, static_cast<uint32_t>(writer.used()) + 1)) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Cannot write\n");
        return DeviceClient::kNoConnection;
    }
    return waitReply(replyType, replyTable);
}

namespace {

bool writeDevice(tqSerialize& writer, const DeviceID& device) {
    const NeltoDeviceID id(device);
    return writer.rawWrite(tqTag("DEVI"), id.rawBytes(), static_cast<int32_t>(id.rawBytesSz()));
}

// An address record: a block of one of the two lengths, else refused.
bool decodeAddress(const uint8_t* block, uint32_t length, HostAddress& address, uint16_t& port) {
    if (!NeltoHostAddress::isValidLength(length)) {
        Logger::Warning(kDeviceClientTag, "Address block of %u bytes refused", length);
        return false;
    }
    NeltoHostAddress(block, length).toHostAddressAndPort(address, port);
    return true;
}

}  // namespace

DeviceClient::DeviceClient() : _c(std::make_unique<DeviceClientPrivate>()) {}

DeviceClient::~DeviceClient() {
    KESP_ASSERT(_c);
}

int DeviceClient::getStatus(const std::vector<DeviceID>& devices, std::vector<DeviceStatus>& statuses) {
    KESP_ASSERT(_c);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...\n");
    if (_c->busy) return kBusy;
    if (devices.empty()) {
        Logger::Warning(kDeviceClientTag, "Status asked for no device");
        return kBadRecords;
    }
    const uint8_t* stat = nullptr;
    uint32_t statSize = 0;
    const uint8_t* devi = nullptr;
    uint32_t deviSize = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::pointer(tqTag("STAT"), &stat, &statSize),
                             TQ_PARAM_DESC::pointer(tqTag("DEVI"), &devi, &deviSize)};
    const int result = _c->request(
        kStatusRequest, kStatusReply,
        [&](tqSerialize& writer) {
            std::vector<uint8_t> all;
            all.reserve(devices.size() * NeltoDeviceID::kSize);
            for (const DeviceID& d : devices) {
                const NeltoDeviceID id(d);
                all.insert(all.end(), id.rawBytes(), id.rawBytes() + id.rawBytesSz());
            }
            return writer.rawWrite(tqTag("DEVI"), all.data(), static_cast<int32_t>(all.size()));
        },
        NeltoDeviceID::kSize * devices.size() + kRecordOverhead, table);
    if (result != kOk) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...ERROR\n");
        return result;
    }
    if (!table[0].found) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...ERROR2\n");
        return kBadRecords;
    }
    statuses.assign(stat, stat + statSize);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...OK\n");
    return kOk;
}

int DeviceClient::getExtendedStatus(const DeviceID& device, DeviceStatus& status, uint32_t& capabilities) {
    KESP_ASSERT(_c);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Getting extended status...\n");
    status = 1;
    capabilities = 0;
    uint8_t stat = 0;
    uint32_t capa = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u8(tqTag("STAT"), &stat), TQ_PARAM_DESC::u32(tqTag("CAPA"), &capa)};
    int result = _c->request(
        kExtendedStatusRequest, kExtendedStatusReply, [&](tqSerialize& writer) { return writeDevice(writer, device); },
        NeltoDeviceID::kSize + kRecordOverhead, table);
    if (result != kOk) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...ERROR %d \n", result);
    } else if (!table[0].found) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...no status ERROR2\n");
        result = kBadRecords;
    } else if (!table[1].found) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...no caps ERROR2\n");
        result = kBadRecords;
    } else {
        status = stat;
        capabilities = capa;
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Get status...OK\n");
        return kOk;
    }
    if (result == kBusy) return result;
    // Servers without the extended request still answer the plain one.
    capabilities = 0;
    std::vector<DeviceStatus> statuses;
    result = getStatus({device}, statuses);
    if (result == kOk && !statuses.empty()) status = statuses.front();
    return result;
}

int DeviceClient::getDirectAddress(const DeviceID& device, HostAddress& address, uint16_t& port, bool& isInternal) {
    KESP_ASSERT(_c);
    uint8_t inte = 0;
    const uint8_t* addr = nullptr;
    uint32_t addrSize = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u8(tqTag("INTE"), &inte),
                             TQ_PARAM_DESC::pointer(tqTag("ADDR"), &addr, &addrSize)};
    const int result = _c->request(
        kDirectAddressRequest, kDirectAddressReply, [&](tqSerialize& writer) { return writeDevice(writer, device); },
        NeltoDeviceID::kSize + kRecordOverhead, table);
    if (result != kOk) return result;
    if (!table[0].found) return kBadRecords;
    isInternal = inte == 1;
    if (!table[1].found) {
        address = HostAddress();
        port = 0;
        return kOk;
    }
    return decodeAddress(addr, addrSize, address, port) ? kOk : kBadRecords;
}

int DeviceClient::getRelayAddress(const DeviceID& device, HostAddress& address, uint16_t& port, uint64_t& session) {
    KESP_ASSERT(_c);
    uint64_t sess = 0;
    const uint8_t* addr = nullptr;
    uint32_t addrSize = 0;
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u64(tqTag("SESS"), &sess),
                             TQ_PARAM_DESC::pointer(tqTag("ADDR"), &addr, &addrSize)};
    const int result = _c->request(
        kRelayAddressRequest, kRelayAddressReply, [&](tqSerialize& writer) { return writeDevice(writer, device); },
        NeltoDeviceID::kSize + kRecordOverhead, table);
    if (result != kOk) return result;
    if (!table[0].found || !table[1].found) return kBadRecords;
    if (!decodeAddress(addr, addrSize, address, port)) return kBadRecords;
    session = sess;
    return kOk;
}

int DeviceClient::getIcedOffer(const DeviceID& device, const tqByteBuffer& localOffer, uint64_t& session,
                               tqDynaByteBuffer& deviceOffer) {
    KESP_ASSERT(_c);
    uint64_t sess = 0;
    (void)deviceOffer.setCapacity(kOfferCapacity);
    TQ_PARAM_DESC table[] = {TQ_PARAM_DESC::u64(tqTag("SESS"), &sess),
                             TQ_PARAM_DESC::byteBuffer(tqTag("OFFR"), &deviceOffer)};
    const int result = _c->request(
        kIceOfferRequest, kIceOfferReply,
        [&](tqSerialize& writer) {
            return writeDevice(writer, device) && writer.writeAsByteBuffer(tqTag("OFFR"), localOffer);
        },
        NeltoDeviceID::kSize + static_cast<size_t>(localOffer.size()) + kOfferOverhead, table);
    if (result != kOk) return result;
    if (!table[0].found || !table[1].found) return kBadRecords;
    session = sess;
    return kOk;
}

}  // namespace Kesp
