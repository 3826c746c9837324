#include "platform/system/ExtensionChannel.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"

namespace pf {

ExtensionChannel::ExtensionChannel(int fd) : fd_(fd) {}

ExtensionChannel::~ExtensionChannel() {
    if (fd_ >= 0) ::close(fd_);
}

bool ExtensionChannel::readAll(std::uint8_t* bytes, std::size_t length, std::size_t& got) {
    got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd_, bytes + got, length - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

ExtensionChannel::ReadResult ExtensionChannel::read() {
    ReadResult result;
    std::uint8_t header[4];
    std::size_t got = 0;
    if (!readAll(header, sizeof header, got)) {
        result.status = got == 0 ? ReadStatus::Closed : ReadStatus::CutShort;
        return result;
    }
    const std::uint32_t length = (std::uint32_t(header[0]) << 24) | (std::uint32_t(header[1]) << 16) |
                                 (std::uint32_t(header[2]) << 8) | std::uint32_t(header[3]);
    if (length > kMaximumMessageLength) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    Data body(length);
    if (!readAll(body.data(), length, got)) {
        result.status = ReadStatus::CutShort;
        return result;
    }
    const Value decoded = KeyedUnarchiver::unarchivedValue(body);
    if (const Dictionary* message = decoded.dictionary()) {
        result.status = ReadStatus::Message;
        result.message = *message;
    } else {
        result.status = ReadStatus::NotArchive;
    }
    return result;
}

bool ExtensionChannel::writeAll(const std::uint8_t* bytes, std::size_t length) {
    std::size_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL: a peer gone is an answer, not a signal that ends the writer.
        const ssize_t n = ::send(fd_, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ExtensionChannel::write(const Dictionary& message) {
    const std::optional<Data> archived = KeyedArchiver::archivedDataWithRootObject(Value(message));
    if (!archived || archived->size() > kMaximumMessageLength) return false;
    const auto length = static_cast<std::uint32_t>(archived->size());
    Data frame{static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
               static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
    frame.insert(frame.end(), archived->begin(), archived->end());
    std::lock_guard lock(writeMutex_);
    return writeAll(frame.data(), frame.size());
}

bool ExtensionChannel::writeRaw(const Data& bytes) {
    std::lock_guard lock(writeMutex_);
    return writeAll(bytes.data(), bytes.size());
}

void ExtensionChannel::shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

Dictionary ExtensionChannel::dictionaryFromError(const Error& error) {
    Dictionary info;
    for (const auto& [key, value] : error.userInfo()) {
        if (PropertyList::propertyListIsValid(value)) info.set(key, value);
    }
    return {{"domain", error.domain()}, {"code", error.code()}, {"userInfo", info}};
}

ErrorPtr ExtensionChannel::errorFromDictionary(const Dictionary& dictionary) {
    const Value& domain = dictionary["domain"];
    if (!domain.isString()) return Error::create(kExtensionErrorDomain, kExtensionErrorBadMessage);
    const Dictionary* info = dictionary["userInfo"].dictionary();
    return Error::create(*domain.string(), static_cast<long>(dictionary["code"].integerValue()),
                         info ? *info : Dictionary());
}

}  // namespace pf
