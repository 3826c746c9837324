#pragma once

// One end of the socket between a host and its extension process. A message
// is a 4-byte big-endian length followed by that many bytes of a keyed
// archive of a plain dictionary. A request is {"id", "call", "arguments"};
// its reply names it: {"id", "result"} or {"id", "error"}, the id -1 when
// the request could not be read. Writes from several threads are whole
// messages, one after the other.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

inline constexpr char kExtensionMessageIdKey[] = "id";
inline constexpr char kExtensionMessageCallKey[] = "call";
inline constexpr char kExtensionMessageArgumentsKey[] = "arguments";
inline constexpr char kExtensionMessageResultKey[] = "result";
inline constexpr char kExtensionMessageErrorKey[] = "error";
/// The errors of the channel itself (bad input, an ended process).
inline constexpr char kExtensionErrorDomain[] = "PFExtensionErrorDomain";
enum ExtensionErrorCode : long {
    kExtensionErrorBadMessage = 1,      // not a keyed archive of a dictionary
    kExtensionErrorUnknownCall = 2,     // no such call
    kExtensionErrorBadArguments = 3,    // the call's arguments are missing or of the wrong kind
    kExtensionErrorEnded = 4,           // the process ended before it answered
    kExtensionErrorNotStarted = 5,      // the process could not be started
    kExtensionErrorTimedOut = 6,        // no reply within the caller's bound
    kExtensionErrorCompletionLost = 7,  // the extension dropped a completion without calling it
};

class ExtensionChannel {
public:
    /// Larger messages are refused and end the channel: no call needs them.
    static constexpr std::uint32_t kMaximumMessageLength = 16u << 20;

    enum class ReadStatus { Message, Closed, CutShort, TooLarge, NotArchive };
    struct ReadResult {
        ReadStatus status = ReadStatus::Closed;
        Dictionary message;
    };

    /// Takes the descriptor; closes it when destroyed.
    explicit ExtensionChannel(int fd);
    ~ExtensionChannel();
    ExtensionChannel(const ExtensionChannel&) = delete;
    ExtensionChannel& operator=(const ExtensionChannel&) = delete;

    int fd() const { return fd_; }
    /// Blocks until a whole message, the end, or bad input.
    ReadResult read();
    /// Writes one message; false when it cannot be archived or the peer is gone.
    bool write(const Dictionary& message);
    /// Writes bytes as they are (tests of bad input).
    bool writeRaw(const Data& bytes);
    /// Ends both directions; a blocked read returns Closed.
    void shutdown();

    /// An error as plain values (domain, code, and the user info's plain entries).
    static Dictionary dictionaryFromError(const Error& error);
    static ErrorPtr errorFromDictionary(const Dictionary& dictionary);

private:
    bool writeAll(const std::uint8_t* bytes, std::size_t length);
    /// false at the end of input or on a read error; `got` says how much came.
    bool readAll(std::uint8_t* bytes, std::size_t length, std::size_t& got);

    int fd_;
    std::mutex writeMutex_;
};

}  // namespace pf
