#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kesptest {

/// The far end of the connectivity checks: fixtures/relay/ice_peer.py, a
/// STUN writer and reader of its own (hmac, zlib) on one or more UDP sockets,
/// driven one command at a time. Ended with the object.
class IcePeer {
public:
    /// What the peer read or did: the key=value words of its answer; empty when nothing came.
    using Answer = std::map<std::string, std::string>;

    IcePeer(const std::string& ownUfrag, const std::string& ownPassword, const std::string& peerUfrag,
            const std::string& peerPassword, int sockets = 1, const std::string& address = "127.0.0.1");
    ~IcePeer();
    IcePeer(const IcePeer&) = delete;
    IcePeer& operator=(const IcePeer&) = delete;

    bool ok() const { return !ports_.empty(); }
    uint16_t port(int socket = 0) const { return ports_.at(static_cast<size_t>(socket)); }

    /// The next datagram on the socket within `ms` milliseconds (real time).
    Answer receive(int socket, int ms);
    /// A success response to the last request read on the socket; options
    /// txid=HEX, to=HOST:PORT, via=SOCK (send from another socket), password=, user=,
    /// mapped=0001,8020 (the mapped-address attributes, in that order; default 0020).
    Answer answer(int socket, const std::string& options = "");
    /// A request to the library's socket; options controlling=0/1, swap=1,
    /// usecand=1, txid=HEX, password=.
    Answer request(int socket, const std::string& host, uint16_t port, const std::string& options = "");
    /// Any bytes, unchanged.
    Answer raw(int socket, const std::string& host, uint16_t port, const std::vector<uint8_t>& bytes);

private:
    Answer call(const std::string& line, int boundMs);

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string pending_;
    std::vector<uint16_t> ports_;
};

}  // namespace kesptest
