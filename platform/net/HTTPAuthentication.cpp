/*
 * Answers an HTTP 401 or 407 by choosing one of the offered challenges and writing the matching
 * Authorization or Proxy-Authorization field for Basic, Digest or NTLM. createFromResponse parses
 * the challenges and keeps the strongest; applyCredentials then writes an answer into a request
 * and marks it applied. The next response goes to updateFromResponse, which either stores what
 * another attempt needs (a fresh Digest nonce, NTLM's server challenge) or makes the object
 * invalid. The methods share the challenge, nonce and NTLM leg under one mutex. The functions in
 * the ntlm namespace touch no object state and do the message parsing, text conversion and
 * hashing.
 */
#include "platform/net/HTTPAuthentication.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/HMAC.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes above 0x7f. '=', ',' and '/' are not in the set, and the challenge parser relies on that
// to find where names and values end.
bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

std::string randomHex(std::size_t bytes) {
    auto random = SecureRandom::bytes(bytes);
    return random ? Hex::encode(*random) : std::string(bytes * 2, '0');
}

std::string asString(const Data& d) {
    return std::string(d.begin(), d.end());
}

// Any code other than the two credential ones gets the "unsupported" text.
ErrorPtr streamError(long code) {
    return Error::withDescription(kStreamErrorDomainHTTP, code,
                                  code == kStreamErrorHTTPAuthenticationBadUserName ? "bad user name"
                                  : code == kStreamErrorHTTPAuthenticationBadPassword
                                      ? "bad password"
                                      : "authentication type unsupported");
}

// Higher is stronger.
int strength(const HTTPChallenge& c) {
    // Zero means the challenge cannot be answered at all, and createFromResponse passes over it; a
    // Digest with an unknown algorithm ends there too. Negotiate ranks lowest so that it is picked
    // just when nothing else usable is offered. A Digest challenge without an algorithm counts as
    // MD5.
    std::string s = detail::asciiLowercase(c.scheme);
    if (s == "ntlm") return 5;
    if (s == "digest") {
        auto it = c.params.find("algorithm");
        std::string algorithm = it == c.params.end() ? "md5" : detail::asciiLowercase(it->second);
        if (algorithm == "sha-256" || algorithm == "sha-256-sess") return 4;
        if (algorithm == "md5" || algorithm == "md5-sess") return 3;
        return 0;
    }
    if (s == "basic") return 2;
    if (s == "negotiate") return 1;
    return 0;
}

// Servers may spell the scheme in any case. Mapping it to the constants lets the rest of the code
// compare method_ with ==; an unknown scheme comes back unchanged.
std::string canonicalScheme(const std::string& s) {
    std::string l = detail::asciiLowercase(s);
    if (l == "basic") return kHTTPAuthenticationSchemeBasic;
    if (l == "digest") return kHTTPAuthenticationSchemeDigest;
    if (l == "ntlm") return kHTTPAuthenticationSchemeNTLM;
    if (l == "negotiate") return kHTTPAuthenticationSchemeNegotiate;
    return s;
}

std::string quotedString(const std::string& v) {
    std::string out = "\"";
    for (char c : v) {
        // Quotes and backslashes need a backslash in a quoted string: a user a"b is sent as
        // "a\"b". The Digest hashes use the unescaped value.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// NTLM messages are little-endian whatever the host is. These helpers overwrite bytes in place, so
// the string must already reach past the field.
void put16(std::string& s, std::size_t at, std::uint16_t v) {
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
std::uint16_t get16(const std::string& s, std::size_t at) {
    // Going through unsigned char keeps a byte such as 0xff from being sign-extended and spoiling
    // the upper bits.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
std::uint32_t get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    // Starts at the highest byte, so the bytes 02 00 00 00 read as 2.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::string upperUTF8(const std::string& s) {
    // ASCII upper case: the names NTLM peers compare are ASCII in practice.
    std::string out = s;
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// NTLM flags of the negotiate message: Unicode, OEM, request target, NTLM,
// always sign, extended session security, 128-bit, 56-bit.
constexpr std::uint32_t kNTLMFlags =
    0x00000001 | 0x00000002 | 0x00000004 | 0x00000200 | 0x00008000 | 0x00080000 | 0x20000000 | 0x80000000;

}  // namespace

// Splits a field value into challenges. Commas separate both challenges and the parameters inside
// one, so the parser has to look ahead: in `Basic realm="a", Digest nonce="b"` the word after the
// comma is followed by a space and not by '=', and so begins a new challenge. An empty value gives
// an empty list.
std::vector<HTTPChallenge> parseHTTPChallenges(const std::string& v) {
    std::vector<HTTPChallenge> out;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < v.size() && (v[i] == ' ' || v[i] == '\t')) ++i;
    };
    auto token = [&] {
        std::size_t b = i;
        while (i < v.size() && isTokenChar(v[i])) ++i;
        return v.substr(b, i - b);
    };
    while (i < v.size()) {
        skipSpace();
        while (i < v.size() && (v[i] == ',' || v[i] == ' ')) ++i;
        std::string scheme = token();
        if (scheme.empty()) {
            // Not a challenge: skip to the next comma.
            while (i < v.size() && v[i] != ',') ++i;
            continue;
        }
        HTTPChallenge c;
        c.scheme = scheme;
        skipSpace();
        // token68, or auth-params.
        for (;;) {
            skipSpace();
            std::size_t mark = i;
            std::string name = token();
            skipSpace();
            // A single '=' with a value behind it marks a parameter. Base64 padding looks similar
            // but fails here: in "abc=" nothing follows the '=', and in "abc==" another '=' does,
            // so both are read as tokens.
            bool param =
                !name.empty() && i < v.size() && v[i] == '=' && i + 1 < v.size() && v[i + 1] != '=' && v[i + 1] != ',';
            if (!param) {
                // A token68 (NTLM's and Negotiate's messages), or nothing.
                i = mark;
                while (i < v.size() && v[i] != ',' && v[i] != ' ' && v[i] != '\t') ++i;
                // Stays empty for a bare scheme such as "NTLM", which is how updateFromResponse
                // tells a first offer or a refusal from a server's challenge message.
                c.token = v.substr(mark, i - mark);
                break;
            }
            {
                ++i;
                skipSpace();
                std::string value;
                if (i < v.size() && v[i] == '"') {
                    ++i;
                    while (i < v.size() && v[i] != '"') {
                        // Drops the backslash and takes the next character literally, so an
                        // escaped quote does not end the value.
                        if (v[i] == '\\' && i + 1 < v.size()) ++i;
                        value += v[i++];
                    }
                    if (i < v.size()) ++i;
                } else {
                    value = token();
                }
                // Parameter names are stored in lower case, so lookups must use lower case; a
                // repeated name keeps its last value.
                c.params[detail::asciiLowercase(name)] = value;
                skipSpace();
                if (i < v.size() && v[i] == ',') {
                    // Another param ("name=") or the next challenge (a scheme).
                    std::size_t save = i;
                    while (i < v.size() && (v[i] == ',' || v[i] == ' ' || v[i] == '\t')) ++i;
                    std::string next = token();
                    skipSpace();
                    bool param = !next.empty() && i < v.size() && v[i] == '=';
                    // The lookahead is undone in both cases. A parameter is read again from its
                    // name by the next round; a scheme is left for the outer loop, which first
                    // skips the comma.
                    i = save;
                    if (param) {
                        while (i < v.size() && (v[i] == ',' || v[i] == ' ' || v[i] == '\t')) ++i;
                        continue;
                    }
                }
                break;
            }
            break;
        }
        out.push_back(std::move(c));
        while (i < v.size() && v[i] != ',') ++i;
    }
    return out;
}

// Returns null unless the message is a 401 or 407 response with at least one challenge that
// strength() accepts.
std::shared_ptr<HTTPAuthentication> HTTPAuthentication::createFromResponse(const HTTPMessage& response) {
    long status = response.responseStatusCode();
    if (response.isRequest() || (status != 401 && status != 407)) return nullptr;
    bool proxy = status == 407;
    std::vector<HTTPChallenge> challenges;
    // Several fields of one name arrive joined with ", ".
    if (auto value = response.headerFieldValue(proxy ? "Proxy-Authenticate" : "WWW-Authenticate")) {
        challenges = parseHTTPChallenges(*value);
    }
    const HTTPChallenge* best = nullptr;
    for (const auto& c : challenges) {
        // The strict comparison keeps the first of equally strong challenges, so the server's
        // order decides between them.
        if (strength(c) > 0 && (!best || strength(c) > strength(*best))) best = &c;
    }
    if (!best) return nullptr;
    std::shared_ptr<HTTPAuthentication> auth(new HTTPAuthentication);
    auth->proxy_ = proxy;
    auth->challenge_ = *best;
    auth->method_ = canonicalScheme(best->scheme);
    if (auth->method_ == kHTTPAuthenticationSchemeDigest)
        auth->nonce_ = best->params.count("nonce") ? best->params.at("nonce") : "";
    // The object is still created, so the caller can learn from isValid() why no answer is
    // possible.
    if (auth->method_ == kHTTPAuthenticationSchemeNegotiate) {
        auth->valid_ = false;
        auth->invalidReason_ = kStreamErrorHTTPAuthenticationTypeUnsupported;
    }
    return auth;
}

// Judges the response to an answer already sent. Without an applied answer it does nothing, so one
// answer is not judged twice. The status code is not looked at: a response that offers no way to
// go on makes the object invalid.
void HTTPAuthentication::updateFromResponse(const HTTPMessage& response) {
    std::lock_guard lock(mutex_);
    if (!applied_) return;
    std::vector<HTTPChallenge> challenges;
    if (auto value = response.headerFieldValue(proxy_ ? "Proxy-Authenticate" : "WWW-Authenticate")) {
        challenges = parseHTTPChallenges(*value);
    }
    for (const auto& c : challenges) {
        if (canonicalScheme(c.scheme) != method_) continue;
        if (method_ == kHTTPAuthenticationSchemeDigest) {
            auto stale = c.params.find("stale");
            // stale=true means that the nonce expired, not that the password was wrong. The same
            // credentials may be tried again, with the count starting over because it belongs to
            // the nonce.
            if (stale != c.params.end() && detail::asciiLowercase(stale->second) == "true") {
                challenge_ = c;
                nonce_ = c.params.count("nonce") ? c.params.at("nonce") : "";
                nonceCount_ = 0;
                applied_ = false;
                return;
            }
        }
        // Only after the negotiate message (leg 1) is a token expected. Clearing applied_ lets the
        // next applyCredentials answer it; a token that does not parse falls through to the
        // refusal below.
        if (method_ == kHTTPAuthenticationSchemeNTLM && ntlmLeg_ == 1 && !c.token.empty()) {
            auto bytes = Base64::decode(c.token);
            if (bytes && ntlm::parseChallengeMessage(asString(*bytes), &ntlmServerChallenge_, &ntlmTargetInfo_)) {
                applied_ = false;
                return;
            }
        }
    }
    // Reached when the answer was refused: for Basic at the first response after it, for Digest
    // without stale=true, for NTLM once the last message has been sent.
    valid_ = false;
    invalidReason_ = kStreamErrorHTTPAuthenticationBadPassword;
}

bool HTTPAuthentication::isValid(ErrorPtr* error) const {
    std::lock_guard lock(mutex_);
    // The error is written only when the object is invalid; a null pointer is accepted.
    if (!valid_ && error) *error = streamError(invalidReason_);
    return valid_;
}

bool HTTPAuthentication::requiresUserNameAndPassword() const {
    std::lock_guard lock(mutex_);
    return method_ != kHTTPAuthenticationSchemeNegotiate;
}

bool HTTPAuthentication::requiresAccountDomain() const {
    std::lock_guard lock(mutex_);
    return method_ == kHTTPAuthenticationSchemeNTLM;
}

std::string HTTPAuthentication::method() const {
    std::lock_guard lock(mutex_);
    return method_;
}

// None means that the challenge named no realm; a realm given as "" comes back as an empty string.
std::optional<std::string> HTTPAuthentication::realm() const {
    std::lock_guard lock(mutex_);
    auto it = challenge_.params.find("realm");
    if (it == challenge_.params.end()) return std::nullopt;
    return it->second;
}

// Fixes the cnonce so that Digest answers can be compared with known ones. An empty string brings
// back random nonces.
void HTTPAuthentication::setClientNonceForTesting(std::string nonce) {
    std::lock_guard lock(mutex_);
    testNonce_ = std::move(nonce);
}

// The timestamp goes into the NTLM response as it is, so it must already be in the units
// ntlmAnswer computes. An empty challenge brings back random ones, but the timestamp stays fixed.
void HTTPAuthentication::setNTLMClientChallengeForTesting(std::string challenge8, std::uint64_t timestamp) {
    std::lock_guard lock(mutex_);
    testClientChallenge_ = std::move(challenge8);
    testTimestamp_ = timestamp;
}

// Returns false, with no field written by this call, when the object is invalid, the message is
// not a request, the user name or password is missing, or no answer can be built. For NTLM it has
// to be called twice, with the server's response passed to updateFromResponse in between.
bool HTTPAuthentication::applyCredentials(HTTPMessage& request, const Dictionary& credentials) {
    std::lock_guard lock(mutex_);
    if (!valid_ || !request.isRequest()) return false;
    auto user = credentials[kHTTPAuthenticationUsername].string();
    auto password = credentials[kHTTPAuthenticationPassword].string();
    if (!user || !password) return false;
    std::string header;
    if (method_ == kHTTPAuthenticationSchemeBasic) {
        header = "Basic " + Base64::encode(*user + ":" + *password);
    } else if (method_ == kHTTPAuthenticationSchemeDigest) {
        header = digestAnswer(request, *user, *password);
        if (header.empty()) return false;
    } else if (method_ == kHTTPAuthenticationSchemeNTLM) {
        std::string domain = credentials[kHTTPAuthenticationAccountDomain].stringValue();
        if (!ntlmAnswer(&header, *user, *password, domain)) return false;
    } else {
        return false;
    }
    if (!request.setHeaderFieldValue(proxy_ ? "Proxy-Authorization" : "Authorization", header)) return false;
    // Set last, so that updateFromResponse judges only answers that really got into a request.
    applied_ = true;
    return true;
}

// Runs with mutex_ held by applyCredentials and must not lock it again. An empty result means that
// the server demands a qop this code cannot give.
std::string HTTPAuthentication::digestAnswer(const HTTPMessage& request, const std::string& user,
                                             const std::string& password) {
    const auto& p = challenge_.params;
    auto get = [&](const char* k) {
        auto it = p.find(k);
        return it == p.end() ? std::string() : it->second;
    };
    std::string algorithm = get("algorithm");
    std::string alg = detail::asciiLowercase(algorithm.empty() ? "MD5" : algorithm);
    DigestAlgorithm hash = alg.rfind("sha-256", 0) == 0 ? DigestAlgorithm::SHA256 : DigestAlgorithm::MD5;
    // The suffix chooses a session variant: "md5-sess" still hashes with MD5, but the first hash
    // below also takes in both nonces.
    bool sess = alg.size() > 5 && alg.substr(alg.size() - 5) == "-sess";
    auto H = [&](const std::string& s) { return Digest::hex(hash, s); };
    std::string realm = get("realm");
    std::string opaque = get("opaque");
    // qop: "auth" when offered; auth-int would need the body, which is not offered here.
    bool qopAuth = false;
    std::string qops = detail::asciiLowercase(get("qop"));
    if (!qops.empty()) {
        std::size_t start = 0;
        // Compares whole list items, not substrings: "auth-int, auth" yields "auth-int", which
        // does not match, then "auth", which does. A trailing comma gives one empty item and the
        // loop ends.
        while (start <= qops.size()) {
            std::size_t end = qops.find(',', start);
            std::string q = qops.substr(start, end == std::string::npos ? std::string::npos : end - start);
            q.erase(0, q.find_first_not_of(" \t"));
            q.erase(q.find_last_not_of(" \t") + 1);
            if (q == "auth") qopAuth = true;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A server that lists qop values expects one of them, so falling back to the form without
        // qop would not help.
        if (!qopAuth) return {};
    }
    // The request target as sent: path and query.
    std::string uri = "/";
    if (auto url = URL::URLWithString(request.requestURL())) {
        // The server recomputes the hash from this target, so it has to agree with the request
        // line. The same string goes into the hash and the uri parameter. An empty path is sent as
        // "/".
        uri = url->percentEncodedPath();
        if (uri.empty()) uri = "/";
        if (auto q = url->query()) uri += "?" + *q;
    }
    std::string cnonce = testNonce_.empty() ? randomHex(16) : testNonce_;
    // Counts the uses of the current nonce, so it goes up before formatting: the first answer
    // carries 00000001 and the tenth 0000000a. A server may reject a count it has already seen.
    ++nonceCount_;
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", nonceCount_);
    std::string ha1 = H(user + ":" + realm + ":" + password);
    if (sess) ha1 = H(ha1 + ":" + nonce_ + ":" + cnonce);
    std::string ha2 = H(request.requestMethod() + ":" + uri);
    // With qop the count and client nonce are hashed as well, and must then also be sent below;
    // without qop neither appears.
    std::string response =
        qopAuth ? H(ha1 + ":" + nonce_ + ":" + nc + ":" + cnonce + ":auth:" + ha2) : H(ha1 + ":" + nonce_ + ":" + ha2);
    std::string out = "Digest username=" + quotedString(user) + ", realm=" + quotedString(realm) +
                      ", nonce=" + quotedString(nonce_) + ", uri=" + quotedString(uri) + ", response=\"" + response +
                      "\"";
    // Echoed in the server's own spelling, and left out when the server named none.
    if (!algorithm.empty()) out += ", algorithm=" + algorithm;
    if (!opaque.empty()) out += ", opaque=" + quotedString(opaque);
    if (qopAuth) out += ", qop=auth, nc=" + std::string(nc) + ", cnonce=" + quotedString(cnonce);
    return out;
}

// Builds the first or last client message of the handshake. ntlmLeg_ is 0 before anything was
// sent, 1 after the negotiate message and 2 after the authenticate message. Runs with mutex_ held
// by applyCredentials.
bool HTTPAuthentication::ntlmAnswer(std::string* header, const std::string& user, const std::string& password,
                                    const std::string& domain) {
    if (ntlmLeg_ == 0 || ntlmServerChallenge_.empty()) {
        // Negotiate message: signature, type 1, flags, empty domain and workstation.
        std::string m(32, '\0');
        // The signature is eight bytes including its final zero, hence memcpy with a length. The
        // zeros left from byte 16 on are the empty domain and workstation fields.
        std::memcpy(m.data(), "NTLMSSP\0", 8);
        put32(m, 8, 1);
        put32(m, 12, kNTLMFlags);
        *header = "NTLM " + Base64::encode(m);
        ntlmLeg_ = 1;
        return true;
    }
    std::string clientChallenge =
        testClientChallenge_.empty() ? asString(*SecureRandom::bytes(8)) : testClientChallenge_;
    // NTLM counts time in 100-nanosecond ticks since 1601: Unix time 0 becomes 116444736000000000.
    std::uint64_t timestamp = testTimestamp_
                                  ? *testTimestamp_
                                  : (static_cast<std::uint64_t>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    std::string key = ntlm::ntowfv2(user, password, domain);
    // This block is hashed and also sent, so the server can repeat the computation over the same
    // bytes. With an 8-byte client challenge, 28 bytes precede the target information: 8 of
    // header, 8 of time, 8 of challenge and 4 zeros. The explicit lengths keep the zero bytes that
    // a plain literal would cut off.
    std::string temp;
    temp += std::string("\x01\x01\0\0\0\0\0\0", 8);
    for (int i = 0; i < 8; ++i) temp += static_cast<char>((timestamp >> (8 * i)) & 0xff);
    temp += clientChallenge;
    temp += std::string(4, '\0');
    temp += ntlmTargetInfo_;
    temp += std::string(4, '\0');
    // The server challenge enters the HMAC but is not sent back, since the server knows it.
    std::string proof = asString(HMAC::compute(DigestAlgorithm::MD5, key, ntlmServerChallenge_ + temp));
    std::string ntResponse = proof + temp;
    std::string lmResponse =
        asString(HMAC::compute(DigestAlgorithm::MD5, key, ntlmServerChallenge_ + clientChallenge)) + clientChallenge;
    std::string d = ntlm::utf16le(domain);
    std::string u = ntlm::utf16le(user);
    std::string w = ntlm::utf16le("WORKSTATION");
    const std::size_t headerSize = 64;
    std::string m(headerSize, '\0');
    std::memcpy(m.data(), "NTLMSSP\0", 8);
    put32(m, 8, 3);
    std::size_t offset = headerSize;
    // Writes a descriptor (length, allocated length, offset) and moves the offset on. The calls
    // must follow the order in which the data is appended below, or the offsets point at the wrong
    // bytes. With a 24-byte lmResponse, the first field lies at 64 and ntResponse at 88.
    auto field = [&](std::size_t at, const std::string& bytes) {
        put16(m, at, static_cast<std::uint16_t>(bytes.size()));
        put16(m, at + 2, static_cast<std::uint16_t>(bytes.size()));
        put32(m, at + 4, static_cast<std::uint32_t>(offset));
        offset += bytes.size();
    };
    field(12, lmResponse);
    field(20, ntResponse);
    field(28, d);
    field(36, u);
    field(44, w);
    // No session key is sent; the descriptor still has to be there, with length 0.
    field(52, std::string());
    put32(m, 60, kNTLMFlags);
    m += lmResponse + ntResponse + d + u + w;
    *header = "NTLM " + Base64::encode(m);
    ntlmLeg_ = 2;
    return true;
}

namespace ntlm {

// Takes the decoded bytes of the server's message. On failure both outputs are left untouched, so
// the caller's state is not half updated.
bool parseChallengeMessage(const std::string& m, std::string* serverChallenge, std::string* targetInfo) {
    // Signature, type, target name field, flags, server challenge, reserved.
    const std::size_t minimumSize = 32;
    if (m.size() < minimumSize || m.compare(0, 8, std::string("NTLMSSP\0", 8)) != 0 || get32(m, 8) != 2) return false;
    std::string info;
    // Older servers end the message before the target information field.
    const std::size_t targetInfoField = 40;
    if (m.size() >= targetInfoField + 8) {
        std::size_t length = get16(m, targetInfoField);
        std::size_t offset = get32(m, targetInfoField + 4);
        // Offset and length come from the server. Checking the offset first keeps the subtraction
        // from wrapping: in a 60-byte message, offset 48 with length 12 fits, while length 13 is
        // refused.
        if (offset > m.size() || length > m.size() - offset) return false;
        info = m.substr(offset, length);
    }
    *serverChallenge = m.substr(24, 8);
    *targetInfo = std::move(info);
    return true;
}

// Expects UTF-8. The lead byte gives the sequence length, and each continuation byte adds six
// bits: C3 A9 becomes 0xE9, written as E9 00. Malformed input is not rejected, but a sequence cut
// off at the end does not read past the string.
std::string utf16le(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1f;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0f;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        i += n;
        auto unit = [&](std::uint32_t u) {
            out += static_cast<char>(u & 0xff);
            out += static_cast<char>((u >> 8) & 0xff);
        };
        // Code points above 0xFFFF need two units: 0x1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3ff));
        } else {
            unit(cp);
        }
    }
    return out;
}

// MD4, which NTLM's password hash is defined with. Returns the 16 raw bytes, not hex text.
std::string md4(const std::string& input) {
    auto F = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (~x & z); };
    auto G = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (x & z) | (y & z); };
    auto Hf = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
    auto rotl = [](std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); };
    std::string msg = input;
    // Taken before padding, because the trailer holds the length of the input alone. A 3-byte
    // input gets 0x80, 52 zeros and the 8-byte length 24, making one 64-byte block; a 56-byte
    // input needs a second block.
    std::uint64_t bits = static_cast<std::uint64_t>(input.size()) * 8;
    msg += static_cast<char>(0x80);
    while (msg.size() % 64 != 56) msg += '\0';
    for (int i = 0; i < 8; ++i) msg += static_cast<char>((bits >> (8 * i)) & 0xff);
    std::uint32_t a0 = 0x67452301, b0 = 0xefcdab89, c0 = 0x98badcfe, d0 = 0x10325476;
    for (std::size_t block = 0; block < msg.size(); block += 64) {
        std::uint32_t X[16];
        for (int i = 0; i < 16; ++i) X[i] = get32(msg, block + 4 * i);
        std::uint32_t a = a0, b = b0, c = c0, d = d0;
        static const int s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
        for (int i = 0; i < 16; ++i) {
            std::uint32_t t = a + F(b, c, d) + X[i];
            // Shifting the four registers by one place lets a single formula serve all 16 steps of
            // a round.
            a = d;
            d = c;
            c = b;
            b = rotl(t, s1[i % 4]);
        }
        for (int i = 0; i < 16; ++i) {
            // The second round walks the words by column: 0, 4, 8, 12, then 1, 5, 9, 13 and so on.
            int k = (i % 4) * 4 + i / 4;
            std::uint32_t t = a + G(b, c, d) + X[k] + 0x5a827999;
            a = d;
            d = c;
            c = b;
            b = rotl(t, s2[i % 4]);
        }
        static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
        for (int i = 0; i < 16; ++i) {
            std::uint32_t t = a + Hf(b, c, d) + X[order3[i]] + 0x6ed9eba1;
            a = d;
            d = c;
            c = b;
            b = rotl(t, s3[i % 4]);
        }
        // Adding the block's result to the earlier state chains the blocks, so each digest depends
        // on all blocks before it.
        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }
    std::string out(16, '\0');
    put32(out, 0, a0);
    put32(out, 4, b0);
    put32(out, 8, c0);
    put32(out, 12, d0);
    return out;
}

// Derives the NTLMv2 key: the MD4 hash of the password keys an HMAC-MD5 over user and domain. Only
// the user name is put in upper case; the domain is hashed as given, the same text that ntlmAnswer
// sends.
std::string ntowfv2(const std::string& user, const std::string& password, const std::string& domain) {
    std::string hash = md4(utf16le(password));
    return asString(HMAC::compute(DigestAlgorithm::MD5, hash, utf16le(upperUTF8(user) + domain)));
}

}  // namespace ntlm

}  // namespace pf
