#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kesp {

/// One device-server frame, built for sending or assembled while received:
/// a 17-byte header (marker, flags, sequence, service, type, payload length,
/// Adler-32 of the payload, header check) and the payload, in one buffer that
/// only grows.
class NeltoRMI {
public:
    static constexpr size_t kHeaderSize = 17;
    static constexpr uint8_t kMarker = 0xFE;
    static constexpr uint8_t kRequestFlags = 0x58;
    /// Set by a sender whose payload checksum the receiver need not check.
    static constexpr uint8_t kFlagNoChecksum = 0x20;
    static constexpr size_t kInitialBufferSize = 1024;
    /// Largest payload a receiver takes: every real reply is a few records;
    /// a header announcing more is refused instead of allocated.
    static constexpr uint32_t kMaxPayloadLength = 64 * 1024;

    explicit NeltoRMI(uint8_t service);

    /// Progress to 0; room for at least 17 + capacity bytes.
    void reserve(size_t capacity);
    uint8_t* messageBuffer() { return buffer_.data() + kHeaderSize; }
    size_t messageBufferSz() const;
    void Write8(uint8_t* address, uint8_t value);
    uint8_t Read8(const uint8_t* address) const { return *address; }
    void beginWrite(uint8_t messageType, uint16_t sequenceNumber, uint8_t flags);
    void finishWrite(uint32_t payloadLength);
    const uint8_t* writeBuffer() const { return buffer_.data(); }
    size_t writeBufferSz() const { return progress_; }

    void beginRead();
    uint8_t* readBuffer() { return buffer_.data() + progress_; }
    size_t readBufferSz() const;
    /// `count` bytes were placed at `address`, which must be readBuffer().
    /// False when the header just completed announces a payload above the
    /// cap: the frame cannot be received, the caller drops the connection.
    [[nodiscard]] bool receivedData(const uint8_t* address, size_t count);
    bool isComplete() const;
    bool checkHeaderIntegrity() const;
    bool checkDataIntegrity() const;

    uint8_t messageType() const { return buffer_[7]; }
    uint16_t sequenceNumber() const { return static_cast<uint16_t>(buffer_[2] << 8 | buffer_[3]); }
    uint8_t flags() const { return buffer_[1]; }
    uint32_t payloadLength() const;
    size_t bufferSize() const { return buffer_.size(); }

private:
    void growTo(size_t size);
    uint8_t headerCheck() const;

    uint8_t service_;
    std::vector<uint8_t> buffer_;
    size_t progress_ = 0;
};

}  // namespace Kesp
