#pragma once

// The download-and-play proxy's loopback HTTP server: listening sockets
// (TCPServer), a connection per client (HTTPConnection) reading HTTP/1.x
// requests and writing their answers in arrival order, and one
// HTTPServerRequest per request with its response. What is answered is the
// delegate's business; the server answers only what nobody handles (505,
// 400, 404, 405) and what it refuses to take (400 for a malformed or
// oversized header, 413 for a body over 64 KiB, then it closes). All on the
// thread that starts it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/InputStream.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/Socket.h"
#include "platform/net/SocketStream.h"

class HTTPConnection;
class HTTPServer;
class HTTPServerRequest;
class TCPServer;
using HTTPConnectionPtr = std::shared_ptr<HTTPConnection>;
using HTTPServerRequestPtr = std::shared_ptr<HTTPServerRequest>;

/// The most body bytes a request may carry.
inline constexpr std::size_t kHTTPServerBodyLimit = 64 * 1024;

/// The body writer a proxy request attaches to its server request.
class HTTPUploadRequestCallback {
public:
    virtual ~HTTPUploadRequestCallback() = default;
    /// Called by the body writer itself when everything is sent.
    virtual bool didSendResponse(HTTPConnection& connection, HTTPServerRequest& request) = 0;
    /// The server request is going away.
    virtual void finishedRequest(HTTPConnection& connection, HTTPServerRequest& request) = 0;
    /// The connection may write and the response header is out.
    virtual bool processOutgoingBytesWithStream(pf::SocketOutputStream& stream) = 0;
};

/// The hooks of a connection's delegate; a hook that is not implemented is not called.
class HTTPConnectionDelegate {
public:
    virtual ~HTTPConnectionDelegate() = default;
    virtual bool implementsDidReceiveRequest() const { return false; }
    virtual void didReceiveRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request) {
        (void)connection;
        (void)request;
    }
    virtual bool implementsDidReceiveGetRequest() const { return false; }
    /// True: the delegate answers by itself.
    virtual bool didReceiveGetRequest(HTTPConnection& connection, const HTTPServerRequestPtr& request,
                                      const pf::HTTPMessagePtr& message) {
        (void)connection;
        (void)request;
        (void)message;
        return false;
    }
};

/// The hooks of a server's delegate.
class TCPServerDelegate {
public:
    virtual ~TCPServerDelegate() = default;
    virtual void didMakeNewConnection(HTTPServer& server, const HTTPConnectionPtr& connection) {
        (void)server;
        (void)connection;
    }
    virtual void didReceiveConnectionFromAddress(TCPServer& server, const std::optional<pf::SocketEndpoint>& peer,
                                                 const std::shared_ptr<pf::SocketInputStream>& input,
                                                 const std::shared_ptr<pf::SocketOutputStream>& output) {
        (void)server;
        (void)peer;
        (void)input;
        (void)output;
    }
};

class TCPServer : public pf::Object, public std::enable_shared_from_this<TCPServer> {
public:
    static std::shared_ptr<TCPServer> create();
    ~TCPServer() override;

    /// Listens on 127.0.0.1 and ::1 at `port` (0: the system chooses, and
    /// `port` then tells it). False, with nothing open, when it cannot.
    bool start();
    bool stop();
    bool isListening() const { return ipv4socket_ != nullptr; }

    virtual void handleNewConnection(const std::optional<pf::SocketEndpoint>& peer,
                                     std::shared_ptr<pf::SocketInputStream> input,
                                     std::shared_ptr<pf::SocketOutputStream> output, pf::NativeSocket handle);

    std::shared_ptr<TCPServerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TCPServerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<std::string>& domain() const { return domain_; }
    void setDomain(std::optional<std::string> domain) { domain_ = std::move(domain); }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    /// A service type asks for Bonjour publishing, which this server leaves out.
    const std::optional<std::string>& type() const { return type_; }
    void setType(std::optional<std::string> type) { type_ = std::move(type); }
    std::uint16_t port() const { return port_; }
    void setPort(std::uint16_t port) { port_ = port; }

protected:
    TCPServer() = default;

private:
    void releaseSockets();

    std::weak_ptr<TCPServerDelegate> delegate_;
    std::optional<std::string> domain_;
    std::optional<std::string> name_;
    std::optional<std::string> type_;
    std::uint16_t port_ = 0;
    std::shared_ptr<pf::Socket> ipv4socket_;
    std::shared_ptr<pf::Socket> ipv6socket_;
};

class HTTPServer : public TCPServer {
public:
    /// Makes the connection for an accepted client (`connClass`).
    using ConnectionFactory = std::function<HTTPConnectionPtr(
        const std::optional<pf::SocketEndpoint>& peer, std::shared_ptr<pf::SocketInputStream> input,
        std::shared_ptr<pf::SocketOutputStream> output, HTTPServer& server)>;

    static std::shared_ptr<HTTPServer> create();

    void handleNewConnection(const std::optional<pf::SocketEndpoint>& peer,
                             std::shared_ptr<pf::SocketInputStream> input,
                             std::shared_ptr<pf::SocketOutputStream> output, pf::NativeSocket handle) override;

    const ConnectionFactory& connectionClass() const { return connClass_; }
    void setConnectionClass(ConnectionFactory factory) { connClass_ = std::move(factory); }
    const pf::URLPtr& documentRoot() const { return docRoot_; }
    void setDocumentRoot(pf::URLPtr root) { docRoot_ = std::move(root); }
    /// The first path segment every request must name (404 without it); none: any path.
    const std::optional<std::string>& pathToken() const { return pathToken_; }
    void setPathToken(std::optional<std::string> token) { pathToken_ = std::move(token); }

private:
    HTTPServer();
    ConnectionFactory connClass_;
    pf::URLPtr docRoot_;
    std::optional<std::string> pathToken_;
};

class HTTPConnection : public pf::Object,
                       public pf::StreamDelegate,
                       public std::enable_shared_from_this<HTTPConnection> {
public:
    /// `initWithPeerAddress:inputStream:outputStream:forServer:`: schedules
    /// both streams on the current run loop and opens them. The connection
    /// keeps itself alive until it is invalidated.
    static HTTPConnectionPtr create(const std::optional<pf::SocketEndpoint>& peer,
                                    std::shared_ptr<pf::SocketInputStream> input,
                                    std::shared_ptr<pf::SocketOutputStream> output, HTTPServer* server);
    ~HTTPConnection() override;

    std::shared_ptr<HTTPConnectionDelegate> delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<HTTPConnectionDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::optional<pf::SocketEndpoint>& peerAddress() const { return peerAddress_; }
    HTTPServer* server() const { return server_; }
    bool isValid() const { return isValid_; }
    const std::shared_ptr<pf::SocketOutputStream>& getOstream() const { return ostream_; }
    const std::vector<HTTPServerRequestPtr>& requests() const { return requests_; }

    HTTPServerRequestPtr nextRequest() const;
    bool processIncomingBytes();
    void processOutgoingBytes();
    void deleteRequest(const HTTPServerRequestPtr& request);
    /// 1 or 0, -1 without an output stream.
    long hasSpaceAvailable() const;
    void invalidateWithCause(long cause);
    void performDefaultRequestHandling(const HTTPServerRequestPtr& request);

    void streamHandleEvent(pf::SocketStream& stream, pf::StreamEventCode event) override;

private:
    HTTPConnection() = default;
    void refuse(long status, const std::string& version = pf::kHTTPVersion1_1);
    void readIncoming();

    std::shared_ptr<HTTPConnectionDelegate> delegate_;
    std::optional<pf::SocketEndpoint> peerAddress_;
    HTTPServer* server_ = nullptr;
    std::vector<HTTPServerRequestPtr> requests_;
    std::shared_ptr<pf::SocketInputStream> istream_;
    std::shared_ptr<pf::SocketOutputStream> ostream_;
    pf::Data ibuffer_;
    bool isValid_ = false;
    bool writing_ = false;  // a body writer is at work
    bool refused_ = false;  // a request was refused: nothing more is read, the connection closes after the answer
    HTTPConnectionPtr self_;
};

class HTTPServerRequest : public pf::Object, public std::enable_shared_from_this<HTTPServerRequest> {
public:
    static HTTPServerRequestPtr create(pf::HTTPMessagePtr request, HTTPConnection* connection);
    ~HTTPServerRequest() override;

    HTTPConnection* connection() const { return connection_; }
    const pf::HTTPMessagePtr& request() const { return request_; }
    const pf::HTTPMessagePtr& response() const { return response_; }
    /// A new response is written at once (after the answers before it).
    void setResponse(pf::HTTPMessagePtr response);
    const pf::InputStreamPtr& responseBodyStream() const { return responseStream_; }
    void setResponseBodyStream(pf::InputStreamPtr stream) { responseStream_ = std::move(stream); }
    const std::shared_ptr<HTTPUploadRequestCallback>& custom() const { return custom_; }
    void setCustom(std::shared_ptr<HTTPUploadRequestCallback> custom) { custom_ = std::move(custom); }
    const std::optional<pf::Data>& serializedResponse() const { return serializedResponse_; }
    void setSerializedResponse(std::optional<pf::Data> data) { serializedResponse_ = std::move(data); }
    std::int64_t serializedResponseSizeSent() const { return serializedResponseSizeSent_; }
    void setSerializedResponseSizeSent(std::int64_t sent) { serializedResponseSizeSent_ = sent; }

private:
    friend class HTTPConnection;
    HTTPServerRequest() = default;
    HTTPConnection* connection_ = nullptr;  // the connection owns the request
    pf::HTTPMessagePtr request_;
    pf::HTTPMessagePtr response_;
    std::optional<pf::Data> serializedResponse_;
    std::int64_t serializedResponseSizeSent_ = 0;
    pf::InputStreamPtr responseStream_;
    std::shared_ptr<HTTPUploadRequestCallback> custom_;
    bool closesConnection_ = false;  // the server's own refusal
};

/// A bodiless answer of the server's own: the status with its standard
/// reason phrase and "Content-Length: 0".
pf::HTTPMessagePtr HTTPServerDefaultResponse(long status, const std::string& version = pf::kHTTPVersion1_1);
