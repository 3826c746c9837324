#pragma once

#include <cstdint>
#include <string>

namespace Kesp {

class HostAddress;
class RSAKey;
class X509Certificate;
class tqUserCredentialsAnonymous;
class tqUserCredentialsAuthenticated;

/// Link-opening results.
enum tqUCOpenResult : int {
    kUCOpenOk = 0,
    kUCOpenUnknownError = 1,
    kUCOpenNoValidServer = 5,
    kUCOpenCannotGenerateCert = 10,
    kUCOpenConnectionFailed = 15,
    kUCOpenInvalidCredentials = 20,
    kUCOpenEncryptionIssue = 30,
};
std::string tqUCOpenResultToString(int result);

/// Opens an anonymous link: a self certificate unless one is given, the
/// given server or a configured one, the secure tunnel. The caller owns the
/// link; deleting it closes the connection. Must run on a library thread.
int createTqUCAnonymous(tqUserCredentialsAnonymous*& link, uint32_t timeoutMs, const HostAddress* server, uint16_t port,
                        const X509Certificate* certificate, const RSAKey* privateKey);
tqUserCredentialsAnonymous* createTqUCAnonymous(uint32_t timeoutMs, const HostAddress* server, uint16_t port,
                                                const X509Certificate* certificate, const RSAKey* privateKey);
/// Opens a link with the user's certificate and private key.
int createTqUCAuthenticated(tqUserCredentialsAuthenticated*& link, uint32_t timeoutMs,
                            const X509Certificate* certificate, const RSAKey* privateKey, const HostAddress* server,
                            uint16_t port);

}  // namespace Kesp
