/*
 * Gives callers a stream object in front of one detail::HTTPExchange, which does the work. The
 * factories check the request, create the exchange and attach the stream to it; after that the
 * methods pass their arguments on and return what the exchange answers. The stream keeps no state
 * besides exchange_, which is set at construction and never replaced, so the methods use it
 * without a null check.
 */
#include "platform/net/HTTPReadStream.h"

#include "platform/foundation/InputStream.h"
#include "platform/net/detail/HTTPExchange.h"

namespace pf {

HTTPReadStream::HTTPReadStream(std::shared_ptr<detail::HTTPExchange> exchange) : exchange_(std::move(exchange)) {}

// Undoes the factory's attach, then ends the exchange. The close is explicit because exchange_ is
// shared: dropping this reference would not end an exchange that something else still holds.
HTTPReadStream::~HTTPReadStream() {
    exchange_->detach();
    exchange_->close();
}

// A null request is let through to the next factory, which refuses it. An empty body counts as
// none, so no body stream is made for it.
std::shared_ptr<HTTPReadStream> HTTPReadStream::createForHTTPRequest(std::shared_ptr<const HTTPMessage> request) {
    // The message's own body goes out after its head, as a body stream would.
    InputStreamPtr body;
    if (request && request->body() && !request->body()->empty())
        body = InputStream::inputStreamWithData(*request->body());
    // The request is moved away here, so its body has to be read before this call.
    return createForStreamedHTTPRequest(std::move(request), std::move(body));
}

std::shared_ptr<HTTPReadStream> HTTPReadStream::createForStreamedHTTPRequest(std::shared_ptr<const HTTPMessage> request,
                                                                             InputStreamPtr body) {
    // Refusing before the exchange is built means that it gets a non-null, valid request.
    if (!request || !request->isRequest() || !request->isValid()) return nullptr;
    std::shared_ptr<HTTPReadStream> stream(
        new HTTPReadStream(std::make_shared<detail::HTTPExchange>(std::move(request), std::move(body))));
    // attach takes the owning pointer, which does not exist yet while the constructor runs; hence
    // the two steps.
    stream->exchange_->attach(stream);
    return stream;
}

bool HTTPReadStream::runTransportOnCurrentRunLoop() {
    return detail::hostTransportOnCurrentRunLoop();
}

// This setter and those below do not check whether open has run; keeping that order is up to the
// caller.
void HTTPReadStream::setShouldAttemptPersistentConnection(bool persistent) {
    exchange_->setPersistent(persistent);
}
bool HTTPReadStream::shouldAttemptPersistentConnection() const {
    return exchange_->persistent();
}
void HTTPReadStream::setProperty(const std::string& key, Value value) {
    exchange_->setProperty(key, std::move(value));
}
Value HTTPReadStream::property(const std::string& key) const {
    return exchange_->property(key);
}
void HTTPReadStream::setTLSClientIdentity(std::optional<TLSClientIdentity> identity) {
    exchange_->setTLSClientIdentity(std::move(identity));
}
void HTTPReadStream::setHTTPProxy(std::string host, long port) {
    // Both kinds of proxy share one setter; the flag is false for HTTP and true for SOCKS.
    exchange_->setProxy(false, std::move(host), port);
}
void HTTPReadStream::setSOCKSProxy(std::string host, long port) {
    exchange_->setProxy(true, std::move(host), port);
}
void HTTPReadStream::setBodyPipeCapacity(std::size_t capacity) {
    exchange_->setBodyPipeCapacity(capacity);
}

bool HTTPReadStream::setClient(int eventMask, ClientCallback callback) {
    return exchange_->setClient(eventMask, std::move(callback));
}
void HTTPReadStream::scheduleWithTarget(EventTarget target) {
    exchange_->schedule(std::move(target));
}
void HTTPReadStream::unschedule() {
    exchange_->unschedule();
}

bool HTTPReadStream::open() {
    return exchange_->open();
}
void HTTPReadStream::close() {
    exchange_->close();
}
long HTTPReadStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    return exchange_->read(buffer, maxLength);
}
const std::uint8_t* HTTPReadStream::getBuffer(std::size_t maxLength, long* length) {
    return exchange_->getBuffer(maxLength, length);
}
long HTTPReadStream::writeBodyTo(SocketOutputStream& output, std::size_t maxLength) {
    return exchange_->writeBodyTo(output, maxLength);
}
void HTTPReadStream::forwardBodyTo(std::shared_ptr<SocketOutputStream> output) {
    exchange_->forwardBodyTo(std::move(output));
}
std::uint64_t HTTPReadStream::stopForwarding() {
    return exchange_->stopForwarding();
}
// Nothing is cached in the stream, so this query and those below may answer differently from one
// call to the next while the exchange runs.
bool HTTPReadStream::hasBytesAvailable() const {
    return exchange_->hasBytesAvailable();
}
std::size_t HTTPReadStream::availableByteCount() const {
    return exchange_->availableByteCount();
}
StreamStatus HTTPReadStream::streamStatus() const {
    return exchange_->status();
}
ErrorPtr HTTPReadStream::copyError() const {
    return exchange_->error();
}
std::shared_ptr<const HTTPMessage> HTTPReadStream::responseHeader() const {
    return exchange_->responseHeader();
}
std::uint64_t HTTPReadStream::requestBytesWrittenCount() const {
    return exchange_->bytesWritten();
}
double HTTPReadStream::requestLastBodyWriteTime() const {
    return exchange_->lastBodyWriteTime();
}
bool HTTPReadStream::reusedConnection() const {
    return exchange_->reused();
}

}  // namespace pf
