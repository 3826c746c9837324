#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "relay/core/rpc/RpcInitiator.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"

namespace msgpack {
namespace myrpc {
class rpc_client;
class stream_tcp_socket;
}  // namespace myrpc
}  // namespace msgpack

namespace Kesp {

class ICertificate;
class IKey;

/// The sign-in methods of a storage device's RPC service.
class RequestHandler {
public:
    virtual ~RequestHandler() = default;
    virtual bool open() = 0;
    virtual std::vector<std::string> handleCapabilities() = 0;
    virtual int handleAuthenticate(const std::string& userName, const std::string& password) = 0;
    virtual int handleAuthenticateSha1(const std::string& userName, const std::string& passwordDigest) = 0;
    virtual int handleAuthenticate(const ICertificate& certificate, const IKey& key) = 0;
    int authenticate(const ICertificate& certificate, const IKey& key) { return handleAuthenticate(certificate, key); }
};

/// The client of a storage device's RPC service: its own TCP connection, the
/// version exchange, a session on an I/O thread of its own, and the built-in
/// sign-in methods. Sign-in results: 0 signed in, -1 refused or failed, any
/// other value the device's error code.
class MsgPackRpcTcpClient : public RequestHandler, public RpcClient {
public:
    static constexpr uint32_t kDefaultOpenTimeoutMs = 20000;

    MsgPackRpcTcpClient(const std::string& host, const std::string& service);
    ~MsgPackRpcTcpClient() override;
    MsgPackRpcTcpClient(const MsgPackRpcTcpClient&) = delete;
    MsgPackRpcTcpClient& operator=(const MsgPackRpcTcpClient&) = delete;

    bool open() override { return open(kDefaultOpenTimeoutMs); }
    /// Once. The time-out bounds the wait for the version answer (0: none).
    virtual bool open(uint32_t timeoutMs);
    std::vector<std::string> handleCapabilities() override;
    int handleAuthenticate(const std::string& userName, const std::string& password) override;
    /// `passwordDigest`: 40 lower-case hexadecimal digits; only its obfuscated form is sent.
    int handleAuthenticateSha1(const std::string& userName, const std::string& passwordDigest) override;
    int handleAuthenticate(const ICertificate& certificate, const IKey& key) override;
    using RequestHandler::authenticate;

    void streamAccepted(RpcStream* stream) override;
    void streamRejected(RpcStream* stream) override;

    std::shared_ptr<msgpack::myrpc::rpc_client> msgpackClient() const { return holder_; }
    const std::shared_ptr<boost::asio::io_context>& ioService() const { return io_; }
    /// How long the sign-in calls wait for their replies (0: no limit).
    void setCallTimeout(int32_t milliseconds) { callTimeoutMs_ = milliseconds; }
    int32_t callTimeout() const { return callTimeoutMs_; }

private:
    void setStatus(int status);

    const std::string host_;
    const std::string service_;
    std::shared_ptr<msgpack::myrpc::rpc_client> holder_;
    std::shared_ptr<boost::asio::io_context> io_;
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::shared_ptr<msgpack::myrpc::stream_tcp_socket> socket_;
    std::thread ioThread_;
    Cond openCond_;       // with its lock, guards openStatus_
    int openStatus_ = 0;  // 0 waiting, 1 failed, 2 accepted
    bool hasSocket_ = false;
    int32_t callTimeoutMs_;
};

}  // namespace Kesp
