// libFuzzer target for authentication challenges: the first line is a
// WWW-Authenticate (or, with a leading "!", Proxy-Authenticate) value, the
// second a later challenge on the same exchange, the rest the raw bytes of an
// NTLM challenge message. Every challenge is answered with credentials.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/Base64.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

std::shared_ptr<pf::HTTPMessage> response(bool proxy, const std::string& value) {
    return pf::HTTPMessage::createResponse(proxy ? 407 : 401, proxy ? "HTTP/1.1 407" : "HTTP/1.1 401",
                                           pf::kHTTPVersion1_1,
                                           {{proxy ? "Proxy-Authenticate" : "WWW-Authenticate", value}});
}

bool answer(pf::HTTPAuthentication& auth) {
    auto request = pf::HTTPMessage::createRequest("GET", "http://h.test/dir/a?b=c", pf::kHTTPVersion1_1);
    pf::Dictionary credentials{{pf::kHTTPAuthenticationUsername, "User"},
                               {pf::kHTTPAuthenticationPassword, "Password"},
                               {pf::kHTTPAuthenticationAccountDomain, "Domain"}};
    return request && auth.applyCredentials(*request, credentials);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto in = fuzz::pieces(data, size, 3);
    bool proxy = !in[0].empty() && in[0][0] == '!';
    std::string first = proxy ? in[0].substr(1) : in[0];
    for (const auto& c : pf::parseHTTPChallenges(first)) (void)c.params.size();
    (void)pf::parseHTTPChallenges(in[1]);

    std::string serverChallenge, targetInfo;
    (void)pf::ntlm::parseChallengeMessage(in[2], &serverChallenge, &targetInfo);

    auto auth = pf::HTTPAuthentication::createFromResponse(*response(proxy, first));
    if (!auth) return 0;
    pf::ErrorPtr error;
    (void)auth->isValid(&error);
    (void)auth->method();
    (void)auth->realm();
    (void)auth->requiresAccountDomain();
    auth->setClientNonceForTesting("0a4f113b");
    auth->setNTLMClientChallengeForTesting(std::string(8, '\xaa'), 0);
    if (!answer(*auth)) return 0;
    // NTLM takes the server's message next; every scheme then the later challenge as written.
    if (auth->method() == pf::kHTTPAuthenticationSchemeNTLM) {
        auth->updateFromResponse(*response(proxy, "NTLM " + pf::Base64::encode(in[2])));
        (void)auth->isValid(&error);
        (void)answer(*auth);
    }
    auth->updateFromResponse(*response(proxy, in[1]));
    (void)auth->isValid(&error);
    (void)answer(*auth);
    return 0;
}
