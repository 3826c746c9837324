#include "relay/core/rpc/MsgPackRpcTcpClient.h"

#include <boost/asio/ip/tcp.hpp>

#include "relay/connect/tunnel/tqPasswordObfuscator.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/core/crypto/ICertificate.h"
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/rpc/MsgPackRpcStream.h"
#include "relay/core/rpc/RpcCall.h"
#include "relay/core/rpc/RpcErrors.h"
#include "relay/core/rpc/blob.h"
#include "relay/core/rpc/session.h"
#include "relay/core/rpc/stream_tcp_socket.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

namespace {

constexpr const char* kMsgPackRpcTcpClientTag = "MsgPackRpcTcpClient";
constexpr int kStatusWaiting = 0;
constexpr int kStatusFailed = 1;
constexpr int kStatusAccepted = 2;

// The holder the client keeps its session in.
class PrivateClient : public msgpack::myrpc::rpc_client {};

// Sign-in result from a boolean reply, or the device's error code.
int signInResult(const RpcReply& reply) {
    if (reply.kind == RpcReply::Result) {
        const msgpack::object& o = reply.result.get();
        if (o.type != msgpack::type::BOOLEAN) return -1;
        return o.via.boolean ? 0 : -1;
    }
    const int code = remoteErrorCode(reply.error);
    return code != 0 ? code : -1;
}

bool rawBytes(const msgpack::object& o, const uint8_t*& data, uint32_t& size) {
    if (o.type != msgpack::type::STR && o.type != msgpack::type::BIN) return false;
    data = reinterpret_cast<const uint8_t*>(o.type == msgpack::type::STR ? o.via.str.ptr : o.via.bin.ptr);
    size = o.type == msgpack::type::STR ? o.via.str.size : o.via.bin.size;
    return true;
}

}  // namespace

MsgPackRpcTcpClient::MsgPackRpcTcpClient(const std::string& host, const std::string& service)
    : host_(host),
      service_(service),
      holder_(std::make_shared<PrivateClient>()),
      io_(std::make_shared<boost::asio::io_context>()),
      callTimeoutMs_(kDefaultDeviceCallTimeoutMs) {}

MsgPackRpcTcpClient::~MsgPackRpcTcpClient() {
    if (hasSocket_) {
        // The outstanding read completes as cancelled and fails every pending call.
        boost::system::error_code ignored;
        socket_->close(ignored);
    }
    work_.reset();
    if (ioThread_.joinable()) ioThread_.join();
    socket_.reset();
    holder_.reset();
}

bool MsgPackRpcTcpClient::open(uint32_t timeoutMs) {
    if (hasSocket_) return false;  // once per client
    openStatus_ = kStatusWaiting;
    bool locked = false;
    try {
        boost::asio::ip::tcp::resolver resolver(*io_);
        const auto endpoints = resolver.resolve(boost::asio::ip::tcp::v4(), host_, service_,
                                                boost::asio::ip::resolver_base::address_configured);
        if (endpoints.empty()) return false;
        socket_ = std::make_shared<msgpack::myrpc::stream_tcp_socket>(io_);
        hasSocket_ = true;
        socket_->socket().connect(endpoints.begin()->endpoint());
        // The initiator writes the version and starts reading the answer.
        handleStream(new MsgPackRpcStream(socket_, timeoutMs));
        // Held from before the I/O thread starts until the wait: the verdict cannot be missed.
        openCond_.lock();
        locked = true;
        work_.emplace(boost::asio::make_work_guard(*io_));
        ioThread_ = std::thread([io = io_] { io->run(); });
    } catch (const std::exception& e) {
        if (locked) openCond_.unlock();
        Logger::Warning(kMsgPackRpcTcpClientTag, "Cannot open %s:%s: %s", host_.c_str(), service_.c_str(), e.what());
        return false;
    }
    while (openStatus_ == kStatusWaiting) openCond_.wait();
    const bool accepted = openStatus_ == kStatusAccepted;
    openCond_.unlock();
    return accepted;
}

void MsgPackRpcTcpClient::setStatus(int status) {
    openCond_.lock();
    openStatus_ = status;
    openCond_.broadcast();
    openCond_.unlock();
}

void MsgPackRpcTcpClient::streamAccepted(RpcStream* stream) {
    int status = kStatusAccepted;
    try {
        auto* rpcStream = static_cast<MsgPackRpcStream*>(stream);
        auto session = std::make_shared<msgpack::myrpc::session>(
            rpcStream->stream(), std::make_shared<msgpack::myrpc::dummy_dispatcher_type>(), nullptr);
        holder_->set_session(session);
        session->start();
    } catch (const std::exception& e) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Cannot start the session: %s", e.what());
        status = kStatusFailed;
    }
    delete stream;
    setStatus(status);
}

void MsgPackRpcTcpClient::streamRejected(RpcStream* stream) {
    RpcClient::streamRejected(stream);
    setStatus(kStatusFailed);
}

std::vector<std::string> MsgPackRpcTcpClient::handleCapabilities() {
    std::vector<std::string> out;
    auto session = holder_->get_session();
    if (!session) return out;
    const RpcReply reply = callAndWait(*session, callTimeoutMs_, "0:capabilities");
    if (reply.kind != RpcReply::Result) return out;
    try {
        reply.result.get().convert(out);
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

int MsgPackRpcTcpClient::handleAuthenticate(const std::string& userName, const std::string& password) {
    uint8_t digest[20];
    uint32_t length = sizeof digest;
    SHA1(reinterpret_cast<const uint8_t*>(password.data()), password.size(), digest, &length);
    if (length != sizeof digest) return -1;
    static const char* const hex = "0123456789abcdef";
    std::string text;
    for (uint8_t b : digest) {
        text += hex[b >> 4];
        text += hex[b & 15];
    }
    return handleAuthenticateSha1(userName, text);
}

int MsgPackRpcTcpClient::handleAuthenticateSha1(const std::string& userName, const std::string& passwordDigest) {
    auto session = holder_->get_session();
    if (!session) return -1;
    uint32_t size = 0;
    if (tqPasswordObfuscator::ObfuscatePassword(userName, passwordDigest, nullptr, size) !=
        tqPasswordObfuscator::kSizeAnswered) {
        return -1;
    }
    std::vector<uint8_t> obfuscated(size);
    if (tqPasswordObfuscator::ObfuscatePassword(userName, passwordDigest, obfuscated.data(), size) !=
        tqPasswordObfuscator::kDone) {
        return -1;
    }
    const RpcReply reply = callAndWait(*session, callTimeoutMs_, "3:authenticate", userName,
                                       blob(obfuscated.data(), static_cast<uint32_t>(obfuscated.size())));
    return signInResult(reply);
}

int MsgPackRpcTcpClient::handleAuthenticate(const ICertificate& certificate, const IKey& key) {
    auto session = holder_->get_session();
    if (!session) return -1;
    const RpcReply token = callAndWait(*session, callTimeoutMs_, "4:getToken");
    const uint8_t* tokenData = nullptr;
    uint32_t tokenSize = 0;
    if (token.kind != RpcReply::Result || !rawBytes(token.result.get(), tokenData, tokenSize)) return -1;

    int certLength = 0;
    std::vector<uint8_t> der;
    const auto* x509 = dynamic_cast<const X509Certificate*>(&certificate);
    if (x509 != nullptr && !x509->isValid()) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Can not serialize the certificate !");
        return -1;
    }
    (void)certificate.serialize(nullptr, &certLength);  // asks for the length
    if (certLength <= 0) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Can not serialize the certificate !");
        return -1;
    }
    der.resize(static_cast<size_t>(certLength));
    if (!certificate.serialize(der.data(), &certLength)) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Can not serialize the certificate !");
        return -1;
    }
    der.resize(static_cast<size_t>(certLength));

    // The device's token sign-in is SHA-1; invite signatures use another digest.
    RSASigner signer;
    int signatureLength = 0;
    (void)signer.sign(key, kDigestSHA1, tokenData, static_cast<int>(tokenSize), nullptr, &signatureLength);
    if (signatureLength <= 0) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Can not sign token !");
        return -1;
    }
    std::vector<uint8_t> signature(static_cast<size_t>(signatureLength));
    if (signer.sign(key, kDigestSHA1, tokenData, static_cast<int>(tokenSize), signature.data(), &signatureLength) !=
        RSASigner::kDone) {
        Logger::Warning(kMsgPackRpcTcpClientTag, "Can not sign token !");
        return -1;
    }
    signature.resize(static_cast<size_t>(signatureLength));
    const RpcReply reply =
        callAndWait(*session, callTimeoutMs_, "5:verifySignature", blob(der.data(), static_cast<uint32_t>(der.size())),
                    blob(signature.data(), static_cast<uint32_t>(signature.size())));
    return signInResult(reply);
}

}  // namespace Kesp
