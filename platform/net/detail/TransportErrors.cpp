/*
 * Turns error codes from the socket, resolver, HTTP parser and TLS layers into the platform's
 * error objects, keeping no state. A failed handshake is judged by the certificate's verification
 * result first and the error code second. Other codes go through a chain of tests in which the
 * first match wins, so specific codes come before whole categories.
 */
#include "platform/net/detail/TransportErrors.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/http/error.hpp>

#include "platform/foundation/detail/OpenSSLLifetime.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/detail/Connection.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace http = boost::beast::http;
namespace ssl = asio::ssl;
using boost::system::error_code;

ErrorPtr connectionLost() {
    return cfNetworkError(kCFNetworkErrorNetworkConnectionLost, "The network connection was lost.");
}

ErrorPtr tlsError(Connection& c, const error_code& ec) {
    // Needs a connection whose TLS stream exists. A failed verification outranks `ec`, which would
    // report only a general handshake failure.
    long verify = SSL_get_verify_result(c.secure()->native_handle());
    long code = kSSLErrorProtocol;
    std::string text = "An SSL error has occurred and a secure connection to the server cannot be made.";
    if (verify != X509_V_OK) {
        switch (verify) {
            case X509_V_ERR_CERT_HAS_EXPIRED:
                code = kSSLErrorCertExpired;
                break;
            case X509_V_ERR_CERT_NOT_YET_VALID:
                code = kSSLErrorCertNotYetValid;
                break;
            default:
                code = kSSLErrorXCertChainInvalid;
                break;
        }
        text = std::string("The certificate for this server is invalid: ") + X509_verify_cert_error_string(verify);
    } else if (ec == asio::error::eof || ec == ssl::error::stream_truncated) {
        // Reached only when verification reports no failure: the peer closed during the handshake.
        code = kSSLErrorClosedAbort;
    }
    return Error::withDescription(kOSStatusErrorDomain, code, text);
}

ErrorPtr mapError(const error_code& ec) {
    // Must precede the category tests: a reset would otherwise become a POSIX error, and
    // end_of_stream or partial_message a parse failure.
    if (ec == asio::error::eof || ec == http::error::end_of_stream || ec == http::error::partial_message ||
        ec == ssl::error::stream_truncated || ec == asio::error::connection_reset) {
        return connectionLost();
    }
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data || ec.category() == asio::error::get_netdb_category() ||
        ec.category() == asio::error::get_addrinfo_category()) {
        return cfNetworkError(kCFNetworkErrorCannotFindHost,
                              "A server with the specified hostname could not be found.");
    }
    // bad_version only supplies the category, so every remaining Beast HTTP error matches.
    if (ec.category() == http::make_error_code(http::error::bad_version).category()) {
        return cfNetworkError(kCFNetworkErrorHTTPParseFailure, "The server's response could not be parsed.");
    }
    // A refused connection, for example, passes ECONNREFUSED on. A code without an error would
    // also land here, with value 0.
    if (ec.category() == boost::system::system_category() || ec.category() == boost::system::generic_category()) {
        return posixNetworkError(ec.value());
    }
    return cfNetworkError(kCFNetworkErrorUnknown, ec.message());
}

ErrorPtr socksError(const std::string& text) {
    return cfNetworkError(kCFNetworkErrorSOCKSUnknown, text);
}

}  // namespace pf::detail
