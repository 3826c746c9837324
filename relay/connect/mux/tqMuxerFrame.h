#pragma once

#include <cstddef>
#include <cstdint>

namespace Kesp {

inline constexpr int PKT_HEADER_SIZE = 6;
inline constexpr int MUXER_PACKET_MAX_SIZE = 4100;
/// A header whose length + padding reaches this is refused.
inline constexpr int kMuxerMaxPayloadAndPadding = 4095;
inline constexpr uint8_t kMuxerFrameMarker = 'G';
inline constexpr uint8_t kMuxerAdminMarker = 'F';
inline constexpr int kMuxerAdminHeaderSize = 7;
/// Every admin body fits in this.
inline constexpr int kMuxerAdminBodyMax = 256;

/// Frame geometry for one padding unit (0 or a power of two).
struct tqMuxerFrameLayout {
    explicit tqMuxerFrameLayout(int unit);
    int unit;
    int mask;
    int maxFrameSize;
    /// Padding after a payload of `length` bytes.
    int paddingFor(int length) const { return mask & (unit - ((PKT_HEADER_SIZE + length) & mask)); }
    int maxPayload() const { return maxFrameSize - PKT_HEADER_SIZE; }
    /// Fills the header of a frame whose payload is already at out + 6 and
    /// zeroes its padding; the frame size.
    int finishFrame(uint8_t* out, uint8_t slot, int length) const;
    /// A stream frame into `out` (room for maxFrameSize); the frame size.
    int buildStreamFrame(uint8_t* out, uint8_t slot, const uint8_t* payload, int length) const;
    /// An admin frame (slot 0) for `command` (first letter most significant);
    /// the frame size, or -1 when the body is too long.
    int buildAdminFrame(uint8_t* out, uint32_t command, const uint8_t* body, int bodyLength) const;
};

/// The four letters of a command, for log lines.
struct TQ_FCC2String {
    explicit TQ_FCC2String(uint32_t command);
    const char* c_str() const { return text; }
    char text[5];
};

/// Outcome of checking a slot-0 payload.
enum class tqMuxerAdminCheck { Ok, TooShort, BadHeader, SizeMismatch };

/// Checks an admin message; on Ok fills the command and the body.
tqMuxerAdminCheck checkAdminMessage(const uint8_t* payload, int length, uint32_t& command, const uint8_t*& body,
                                    int& bodyLength);

/// Splits link bytes into frames. Any frame fault is final: the link goes
/// down, there is no resynchronisation.
class tqMuxerFrameReader {
public:
    enum class Fault { None, SyncLost, TooBig, BadChecksum, Empty };

    class Sink {
    public:
        virtual ~Sink() = default;
        /// One sound frame. The payload stays valid until settle() is called
        /// (a sink may hold several frames and hand them on together).
        virtual void frame(uint8_t slot, const uint8_t* payload, int length) = 0;
        /// The payloads given so far are about to go: the reader reuses its
        /// buffer or feed returns.
        virtual void settle() {}
    };

    explicit tqMuxerFrameReader(int unit) : layout_(unit) {}

    /// Feeds bytes; frames go to the sink as they complete. False once a
    /// fault was seen (then nothing more is read).
    bool feed(const uint8_t* data, size_t length, Sink& sink);
    Fault fault() const { return fault_; }
    /// The header fields of the fault, for the log line.
    const uint8_t* faultHeader() const { return header_; }
    int faultLength() const { return length_; }
    int faultPadding() const { return padding_; }
    uint8_t faultComputed() const { return computed_; }

private:
    bool processHeader(const uint8_t* header);
    /// Checks and hands on a whole frame whose header was processed.
    bool deliver(const uint8_t* payload, Sink& sink);
    tqMuxerFrameLayout layout_;
    uint8_t buffer_[MUXER_PACKET_MAX_SIZE * 2] = {};
    size_t held_ = 0;
    bool wantPayload_ = false;
    uint8_t header_[PKT_HEADER_SIZE] = {};
    int length_ = 0;
    int padding_ = 0;
    uint8_t computed_ = 0;
    Fault fault_ = Fault::None;
};

}  // namespace Kesp
