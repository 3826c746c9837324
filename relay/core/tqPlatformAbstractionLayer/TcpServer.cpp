#include "relay/core/tqPlatformAbstractionLayer/TcpServer.h"

#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

namespace Kesp {

TcpStream* TcpServer::acceptStream() {
    const int fd = acceptFd();
    if (fd < 0) return nullptr;
    return TcpStream::fromConnectedDescriptor(fd);
}

}  // namespace Kesp
