#include "app/transfers/downloadandplay/HTTPServer.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "app/foundation/VLFileLog.h"
#include "app/transfers/VLLoopbackListeners.h"
#include "platform/foundation/RunLoop.h"

namespace {

const char* serverReasonPhrase(long status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Request Entity Too Large";
        case 416:
            return "Requested Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 505:
            return "HTTP Version Not Supported";
        default:
            return "";
    }
}

// Content-Length as a number of 0 or more; anything else counts as 0.
std::uint64_t serverContentLength(const pf::HTTPMessage& message) {
    auto value = message.headerFieldValue("Content-Length");
    std::uint64_t n = 0;
    if (!value) return 0;
    auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
    return ec == std::errc() && end == value->data() + value->size() ? n : 0;
}

// "HTTP/x.y" of a request line "METHOD TARGET HTTP/x.y" whose version is not 1.0 or 1.1.
std::optional<std::string> serverOtherVersion(const pf::Data& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 8192));
    const auto end = text.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    const auto space = line.rfind(' ');
    if (space == std::string_view::npos || line.find(' ') == space) return std::nullopt;
    const std::string_view version = line.substr(space + 1);
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" ||
        !std::isdigit(static_cast<unsigned char>(version[5])) || version[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(version[7])))
        return std::nullopt;
    if (version == pf::kHTTPVersion1_0 || version == pf::kHTTPVersion1_1) return std::nullopt;
    return std::string(version);
}

}  // namespace

pf::HTTPMessagePtr HTTPServerDefaultResponse(long status, const std::string& version) {
    std::string line = version + " " + std::to_string(status);
    if (const char* reason = serverReasonPhrase(status); *reason) line += std::string(" ") + reason;
    // A length, so that the client knows the answer is whole and the connection goes on.
    return pf::HTTPMessage::createResponse(status, line, version, {{"Content-Length", "0"}});
}

// ---- TCPServer ----

std::shared_ptr<TCPServer> TCPServer::create() {
    return std::shared_ptr<TCPServer>(new TCPServer);
}

TCPServer::~TCPServer() {
    releaseSockets();
}

bool TCPServer::start() {
    if (ipv4socket_) return true;
    std::weak_ptr<TCPServer> weak = weak_from_this();
    auto onAccept = [weak](pf::Socket&, pf::NativeSocket handle) {
        auto self = weak.lock();
        auto pair = pf::streamPairWithSocket(handle);
        if (!self || !pair.input || !pair.output) {
            ::close(handle);
            return;
        }
        pair.input->setShouldCloseNativeSocket(true);
        self->handleNewConnection(pf::Socket::peerAddress(handle), std::move(pair.input), std::move(pair.output),
                                  handle);
    };
    auto listeners = VLLoopbackListeners::open(port_, onAccept);
    ipv4socket_ = std::move(listeners.ipv4);
    ipv6socket_ = std::move(listeners.ipv6);
    return ipv4socket_ != nullptr;
}

bool TCPServer::stop() {
    releaseSockets();
    return true;
}

void TCPServer::releaseSockets() {
    for (auto* s : {&ipv4socket_, &ipv6socket_}) {
        if (*s) (*s)->invalidate();
        s->reset();
    }
}

void TCPServer::handleNewConnection(const std::optional<pf::SocketEndpoint>& peer,
                                    std::shared_ptr<pf::SocketInputStream> input,
                                    std::shared_ptr<pf::SocketOutputStream> output, pf::NativeSocket) {
    if (auto d = delegate()) d->didReceiveConnectionFromAddress(*this, peer, input, output);
}

// ---- HTTPServer ----

HTTPServer::HTTPServer() {
    connClass_ = [](const std::optional<pf::SocketEndpoint>& peer, std::shared_ptr<pf::SocketInputStream> input,
                    std::shared_ptr<pf::SocketOutputStream> output, HTTPServer& server) {
        return HTTPConnection::create(peer, std::move(input), std::move(output), &server);
    };
}

std::shared_ptr<HTTPServer> HTTPServer::create() {
    return std::shared_ptr<HTTPServer>(new HTTPServer);
}

void HTTPServer::handleNewConnection(const std::optional<pf::SocketEndpoint>& peer,
                                     std::shared_ptr<pf::SocketInputStream> input,
                                     std::shared_ptr<pf::SocketOutputStream> output, pf::NativeSocket) {
    auto connection = connClass_ ? connClass_(peer, std::move(input), std::move(output), *this) : nullptr;
    if (!connection) return;
    auto d = delegate();
    connection->setDelegate(std::dynamic_pointer_cast<HTTPConnectionDelegate>(d));
    if (d) d->didMakeNewConnection(*this, connection);
}

// ---- HTTPConnection ----

HTTPConnectionPtr HTTPConnection::create(const std::optional<pf::SocketEndpoint>& peer,
                                         std::shared_ptr<pf::SocketInputStream> input,
                                         std::shared_ptr<pf::SocketOutputStream> output, HTTPServer* server) {
    if (!input || !output) return nullptr;
    HTTPConnectionPtr c(new HTTPConnection);
    c->peerAddress_ = peer;
    c->server_ = server;
    c->istream_ = std::move(input);
    c->ostream_ = std::move(output);
    for (pf::SocketStream* s :
         {static_cast<pf::SocketStream*>(c->istream_.get()), static_cast<pf::SocketStream*>(c->ostream_.get())}) {
        s->setDelegate(c);
        s->scheduleInRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes);
        s->open();
    }
    c->isValid_ = true;
    c->self_ = c;
    return c;
}

HTTPConnection::~HTTPConnection() {
    invalidateWithCause(2);
}

HTTPServerRequestPtr HTTPConnection::nextRequest() const {
    for (const auto& r : requests_) {
        if (!r->response()) return r;
    }
    return nullptr;
}

void HTTPConnection::refuse(long status, const std::string& version) {
    // What follows a refused request cannot be read as requests: the connection ends after the answer.
    ibuffer_.clear();
    refused_ = true;
    auto request = HTTPServerRequest::create(nullptr, this);
    request->closesConnection_ = true;
    requests_.push_back(request);
    request->setResponse(HTTPServerDefaultResponse(status, version));
}

bool HTTPConnection::processIncomingBytes() {
    if (!isValid_ || refused_ || ibuffer_.empty()) return false;
    auto message = pf::HTTPMessage::createEmpty(true);
    if (!message->appendBytes(ibuffer_.data(), ibuffer_.size())) {
        // A well-formed request line of another HTTP version is answered in that version.
        if (auto version = serverOtherVersion(ibuffer_)) {
            refuse(505, *version);
        } else {
            refuse(400);  // malformed, or a header over the limit
        }
        return false;
    }
    if (!message->isHeaderComplete()) return false;
    const std::uint64_t length = serverContentLength(*message);
    if (length > kHTTPServerBodyLimit) {
        refuse(413);
        return false;
    }
    const std::size_t headerLength = message->headerLength();
    if (ibuffer_.size() - headerLength < length) return false;
    const auto bodyEnd = ibuffer_.begin() + static_cast<long>(headerLength + length);
    message->setBody(pf::Data(ibuffer_.begin() + static_cast<long>(headerLength), bodyEnd));
    ibuffer_.erase(ibuffer_.begin(), bodyEnd);
    auto request = HTTPServerRequest::create(message, this);
    requests_.push_back(request);
    if (server_ && server_->pathToken()) {
        const std::string prefix = "/" + *server_->pathToken();
        const std::string& target = message->requestURL();
        const bool named =
            target.compare(0, prefix.size(), prefix) == 0 &&
            (target.size() == prefix.size() || target[prefix.size()] == '/' || target[prefix.size()] == '?');
        if (!named) {
            request->setResponse(HTTPServerDefaultResponse(404));
            return true;
        }
    }
    auto keep = self_;
    if (delegate_ && delegate_->implementsDidReceiveRequest()) {
        delegate_->didReceiveRequest(*this, request);
    } else {
        performDefaultRequestHandling(request);
    }
    return true;
}

void HTTPConnection::performDefaultRequestHandling(const HTTPServerRequestPtr& request) {
    const pf::HTTPMessage& m = *request->request();
    const std::string& version = m.version();
    if (version != pf::kHTTPVersion1_1 && version != pf::kHTTPVersion1_0) {
        request->setResponse(HTTPServerDefaultResponse(505, version.empty() ? pf::kHTTPVersion1_1 : version));
        return;
    }
    const std::string& method = m.requestMethod();
    if (method.empty()) return request->setResponse(HTTPServerDefaultResponse(400));
    if (method == "GET" || method == "HEAD") {
        if (delegate_ && delegate_->implementsDidReceiveGetRequest()) {
            if (delegate_->didReceiveGetRequest(*this, request, request->request())) return;
            return request->setResponse(HTTPServerDefaultResponse(405));
        }
        return request->setResponse(HTTPServerDefaultResponse(404));
    }
    request->setResponse(HTTPServerDefaultResponse(405));
}

void HTTPConnection::processOutgoingBytes() {
    auto keep = self_;
    while (isValid_ && !requests_.empty()) {
        auto request = requests_.front();
        if (request->response_) {
            if (!request->serializedResponse_) request->serializedResponse_ = request->response_->serializedMessage();
            const pf::Data& head = *request->serializedResponse_;
            while (request->serializedResponseSizeSent_ < static_cast<std::int64_t>(head.size())) {
                if (!ostream_ || !ostream_->hasSpaceAvailable()) return;
                const long n =
                    ostream_->write(head.data() + request->serializedResponseSizeSent_,
                                    head.size() - static_cast<std::size_t>(request->serializedResponseSizeSent_));
                if (n < 1) return;
                request->serializedResponseSizeSent_ += n;
            }
        }
        if (request->custom_) {
            writing_ = true;
            if (ostream_) request->custom_->processOutgoingBytesWithStream(*ostream_);
            writing_ = false;
            // The body writer removes the request when it is done; the next answer follows.
            if (!requests_.empty() && requests_.front() == request) return;
            continue;
        }
        // An answer of the server's own has no body: once its header is out it is done.
        if (!request->response_) return;
        const bool closes = request->closesConnection_;
        deleteRequest(request);
        if (closes) return invalidateWithCause(1);
    }
}

void HTTPConnection::deleteRequest(const HTTPServerRequestPtr& request) {
    auto keep = self_;
    std::erase(requests_, request);
    if (requests_.empty() && istream_ && istream_->streamStatus() == pf::StreamStatus::AtEnd) {
        invalidateWithCause(1);
        return;
    }
    // Removed outside a write: the answers behind it go on.
    if (!writing_ && isValid_ && !requests_.empty()) processOutgoingBytes();
}

long HTTPConnection::hasSpaceAvailable() const {
    if (!ostream_) return -1;
    return ostream_->hasSpaceAvailable() ? 1 : 0;
}

void HTTPConnection::invalidateWithCause(long cause) {
    if (!isValid_) return;
    (void)cause;
    isValid_ = false;
    for (pf::SocketStream* s :
         {static_cast<pf::SocketStream*>(istream_.get()), static_cast<pf::SocketStream*>(ostream_.get())}) {
        if (!s) continue;
        s->setDelegate({});
        s->close();
        s->removeFromRunLoop(pf::RunLoop::current(), pf::RunLoop::kCommonModes);
    }
    istream_.reset();
    ostream_.reset();
    ibuffer_.clear();
    auto requests = std::move(requests_);
    requests_.clear();
    requests.clear();              // each tells its body writer
    auto self = std::move(self_);  // the connection may go with this
}

void HTTPConnection::readIncoming() {
    if (!istream_ || refused_) return;
    std::uint8_t block[16384];
    const long n = istream_->read(block, sizeof block);
    if (n <= 0) return;
    ibuffer_.insert(ibuffer_.end(), block, block + n);
    while (processIncomingBytes()) {
    }
}

void HTTPConnection::streamHandleEvent(pf::SocketStream& stream, pf::StreamEventCode event) {
    auto keep = self_;
    if (!isValid_) return;
    switch (event) {
        case pf::StreamEventCode::HasBytesAvailable:
            if (&stream == istream_.get()) readIncoming();
            break;
        case pf::StreamEventCode::HasSpaceAvailable:
            if (&stream == ostream_.get()) processOutgoingBytes();
            break;
        case pf::StreamEventCode::ErrorOccurred: {
            auto error = stream.streamError();
            if (error && error->domain() == pf::kPOSIXErrorDomain) invalidateWithCause(3);
            break;
        }
        case pf::StreamEventCode::EndEncountered:
            processIncomingBytes();
            if (&stream == ostream_.get()) {
                invalidateWithCause(4);
            } else if (requests_.empty()) {
                // Nothing is owed to a client that has finished: nothing keeps the connection.
                invalidateWithCause(1);
            }
            break;
        default:
            break;
    }
}

// ---- HTTPServerRequest ----

HTTPServerRequestPtr HTTPServerRequest::create(pf::HTTPMessagePtr request, HTTPConnection* connection) {
    HTTPServerRequestPtr r(new HTTPServerRequest);
    r->request_ = std::move(request);
    r->connection_ = connection;
    return r;
}

HTTPServerRequest::~HTTPServerRequest() {
    auto custom = std::move(custom_);
    if (custom && connection_) custom->finishedRequest(*connection_, *this);
}

void HTTPServerRequest::setResponse(pf::HTTPMessagePtr response) {
    if (response == response_) return;
    response_ = std::move(response);
    serializedResponse_.reset();
    serializedResponseSizeSent_ = 0;
    if (response_ && connection_) connection_->processOutgoingBytes();
}
