#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"

namespace Kesp {

TcpStream::TcpStream(Socket::Family family) : socket_(new TcpSocket(family)) {
    socket_->setLowDelay(true);
}

TcpStream::TcpStream(TcpSocket* connected) : socket_(connected) {
    createChannel(socket_->fd());
    socket_->setLowDelay(true);
}

TcpStream* TcpStream::fromConnectedDescriptor(int fd) {
    return new TcpStream(TcpSocket::fromDescriptor(fd));
}

TcpStream::~TcpStream() {
    close();
    releaseChannel();  // before the descriptor goes
    socket_.reset();
}

bool TcpStream::connect(const HostAddress& address, uint16_t port) {
    if (!socket_->connect(address, port)) return false;
    createChannel(socket_->fd());
    return true;
}

bool TcpStream::connect(const HostAddress& address, uint16_t port, int64_t timeoutMs) {
    if (!socket_->connect(address, port, timeoutMs)) return false;
    createChannel(socket_->fd());
    return true;
}

bool TcpStream::bind(const HostAddress& address, uint16_t port) {
    return socket_->bind(address, port);
}

void TcpStream::setSendBufferSize(int32_t size) {
    socket_->setSendBufferSize(size);
}

void TcpStream::setReceiveBufferSize(int32_t size) {
    socket_->setReceiveBufferSize(size);
}

bool TcpStream::setLowDelay(bool on) {
    return socket_->setLowDelay(on);
}

}  // namespace Kesp
