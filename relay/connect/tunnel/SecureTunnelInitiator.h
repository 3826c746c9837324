#pragma once

#include "relay/connect/tunnel/IProtocolInitiator.h"
#include "relay/connect/tunnel/SecureTunnelProtocol.h"
#include "relay/core/ids/DeviceID.h"

#include <optional>

namespace Kesp {

class ICertificate;
class IKey;

/// The client side of the secure-tunnel handshake: sends its certificate and
/// 32 random bytes, checks the server's certificate (issued under the
/// configured issuer key) and its signed reply, takes the session key and
/// proves it, then accepts with an AES stream over the stream.
class SecureTunnelInitiator : public IProtocolInitiator, public SecureTunnelProtocol {
public:
    static constexpr size_t kRandomSize = 32;
    static constexpr size_t kSessionKeySize = 32;
    static constexpr size_t kMinimumBuffer = 2109;
    static constexpr int kMaxCertificateSize = 2048;

    SecureTunnelInitiator(const ICertificate* certificate, const IKey* privateKey);
    /// On a device tunnel: a server certificate naming another device is refused.
    void setExpectedDevice(const DeviceID& device) { expectedDevice_ = device; }

    void negotiate() override;
    void readMessageComplete(uint8_t code, const uint8_t* body, size_t length) override;
    void readMessageFailed(int error) override;

private:
    bool checkReply(uint8_t code, const uint8_t* body, size_t length, uint8_t* sessionKey);

    const ICertificate* certificate_;
    const IKey* privateKey_;
    uint8_t random_[kRandomSize] = {};
    std::optional<DeviceID> expectedDevice_;
};

}  // namespace Kesp
