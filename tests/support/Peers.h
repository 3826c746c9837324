#pragma once

// Test peers started on 127.0.0.1 by the tests themselves: nginx, the
// misbehaving Python server and openssl s_server. Each runs as a child
// process with its files in a temporary folder, and is stopped (and the
// folder removed) when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pftest {

/// A child process, ended with SIGTERM (then SIGKILL) when destroyed, and
/// also when the test process dies.
class ChildProcess {
public:
    /// Starts `argv`; with `pipeStdout`, its first output line can be read.
    ChildProcess(const std::vector<std::string>& argv, bool pipeStdout, const std::string& logPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// The first line the child printed (waits for it; empty if it ended first).
    std::string readLine();
    bool running() const;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdoutFd_ = -1;
    int stdinFd_ = -1;
};

/// A temporary folder, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// A port on 127.0.0.1 that nothing listened on a moment ago.
std::uint16_t freeLoopbackPort();
/// Waits (up to half a minute of real time) until 127.0.0.1:port accepts connections.
bool waitForListener(std::uint16_t port);
/// Writes bytes to a file.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
/// `n` bytes of 0, 1, ..., 255, 0, 1, ...: what the peers serve as patterns.
std::string patternBytes(std::size_t n, std::size_t start = 0);

/// How often `what` occurs in `text`.
std::size_t countOf(const std::string& text, const std::string& what);
/// How often `what` occurs in a server's log once it occurs `expected` times
/// (or after half a minute): a server writes a request's line after its
/// response has gone out, so the client can be done before the line is there.
std::size_t loggedCount(const std::function<std::string()>& log, const std::string& what, std::size_t expected);

/// nginx serving a folder on an ephemeral port, with the locations a test adds.
class Nginx {
public:
    /// `extraLocations` goes inside the server block as it stands;
    /// `httpDirectives` (log formats, more servers) inside the http block.
    explicit Nginx(const std::string& extraLocations = {}, const std::string& httpDirectives = {});
    ~Nginx();
    std::uint16_t port() const { return port_; }
    /// The folder served at "/".
    std::string root() const { return dir_.path() + "/root"; }
    std::string url(const std::string& path) const;

private:
    TempDir dir_;
    std::uint16_t port_ = 0;
    ChildProcess* process_ = nullptr;
};

/// tests/fixtures/http/misbehaving_server.py on an ephemeral port.
class MisbehavingServer {
public:
    MisbehavingServer();
    ~MisbehavingServer();
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;
    /// Lets the transfers of /gated/N/NAME send the rest of their bodies;
    /// asked on a connection of its own. True once the server said so.
    bool openGate(const std::string& name) const;

private:
    ChildProcess* process_ = nullptr;
    std::uint16_t port_ = 0;
};

/// A self-signed certificate (for "localhost" and 127.0.0.1 unless told otherwise), made with openssl.
struct SelfSignedCertificate {
    explicit SelfSignedCertificate(const TempDir& dir, const std::string& name = "server",
                                   const std::string& subjectAltName = "DNS:localhost,IP:127.0.0.1");
    std::string certificatePath;
    std::string keyPath;
    std::string certificatePEM() const;
    std::string keyPEM() const;
};

/// `openssl s_server -www` with a certificate on an ephemeral port;
/// `requireClientCertificate` asks for and checks one against `clientCA`.
class TLSServer {
public:
    TLSServer(const SelfSignedCertificate& certificate, const std::string& clientCA = {});
    ~TLSServer();
    std::uint16_t port() const { return port_; }
    std::string url(const std::string& path) const;
    /// Lets the transfers of /gated/N/NAME send the rest of their bodies;
    /// asked on a connection of its own. True once the server said so.
    bool openGate(const std::string& name) const;

private:
    ChildProcess* process_ = nullptr;
    std::uint16_t port_ = 0;
};

}  // namespace pftest
