#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kesptest {

/// A UDP port on 127.0.0.1 that is free now, below the kernel's ephemeral
/// range so no client socket of a test running beside this one takes it.
uint16_t freeLoopbackUdpPort();

/// coturn's turnserver as a plain STUN server on 127.0.0.1, on a port of its
/// own; stopped with the object. port() is 0 when it could not be started.
class CoturnStunServer {
public:
    /// Extra options go to turnserver as they are.
    explicit CoturnStunServer(const std::vector<std::string>& extraArguments = {});
    ~CoturnStunServer();
    CoturnStunServer(const CoturnStunServer&) = delete;
    CoturnStunServer& operator=(const CoturnStunServer&) = delete;

    uint16_t port() const { return port_; }
    /// Sends bare Binding Requests until one is answered (bounded): the server is up.
    bool waitAnswering() const;
    /// What the server logged so far (for failure messages).
    std::string log() const;

private:
    std::string dir_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace kesptest
