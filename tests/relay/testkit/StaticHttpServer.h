#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kesptest {

/// python3's threading http.server on a loopback port it picks, serving a
/// folder; it ends with this object, or with the process if that dies first.
class StaticHttpServer {
public:
    explicit StaticHttpServer(const std::string& root);
    ~StaticHttpServer();
    StaticHttpServer(const StaticHttpServer&) = delete;
    StaticHttpServer& operator=(const StaticHttpServer&) = delete;

    /// 0 when the server did not start.
    uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

}  // namespace kesptest
