/*
 * Plays the server in a three-message handshake and then offers an AES-256-CBC stream on the same
 * connection, with faults chosen by a script. serve() reads the client's random bytes and
 * certificate, replies with a session key enciphered for that certificate and normally a
 * signature, then checks that the client returns its random bytes under that key. The proof and
 * the later stream derive key and IV the same way. The server class runs this for each connection
 * and shares the outcome with waiting tests under a mutex. Certificates come from the openssl
 * command line.
 */
#include "relay/testkit/FakeTunnelServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdio>
#include <stdexcept>

#include "relay/testkit/RelayTestSupport.h"

namespace kesptest {
namespace {

// Key and IV as the tunnel derives them: EVP_BytesToKey(SHA-1, 5 rounds, no salt).
void deriveKeyIV(const Bytes& material, uint8_t* key, uint8_t* iv) {
    // key must have room for 32 bytes and iv for 16. Those 48 bytes take three chained 20-byte
    // SHA-1 results, of which the last 12 bytes go unused.
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), nullptr, material.data(), static_cast<int>(material.size()), 5, key,
                   iv);
}

// The caller frees the key; null means the file could not be opened or parsed.
EVP_PKEY* loadPrivateKey(const std::string& pem) {
    FILE* f = std::fopen(pem.c_str(), "r");
    if (f == nullptr) return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return key;
}

bool readMessage(Conn& conn, uint8_t& code, Bytes& body) {
    Bytes header;
    // The header is '^', a two-byte body length and the code. The length leaves the code out, so
    // 5E 00 05 01 is code 1 with five body bytes to follow.
    if (!conn.readExact(header, 4) || header[0] != '^') return false;
    code = header[3];
    return conn.readExact(body, static_cast<size_t>(getBE(header.data() + 1, 2)));
}

Bytes message(uint8_t code, const Bytes& body) {
    Bytes m{'^'};
    putBE(m, body.size(), 2);
    m.push_back(code);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

}  // namespace

Bytes makeCertificate(const std::string& keyPem, const std::string& commonName, const std::string& signerPem) {
    TempDir dir;
    const std::string ca = dir.file("ca.pem"), csr = dir.file("req.csr"), out = dir.file("cert.der");
    // Signing a request needs an issuer certificate beside the issuer key, so a short-lived one is
    // made from signerPem on each call.
    checkedOutput(
        {"openssl", "req", "-new", "-x509", "-key", signerPem, "-subj", "/CN=Test issuer", "-days", "2", "-out", ca});
    checkedOutput({"openssl", "req", "-new", "-key", keyPem, "-subj", "/CN=" + commonName, "-out", csr});
    checkedOutput({"openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", signerPem, "-set_serial", "7", "-days",
                   "2", "-outform", "DER", "-out", out});
    return readFile(out);
}

Bytes issueCertificate(const Bytes& publicKeyDer, const std::string& commonName, const std::string& signerPem) {
    TempDir dir;
    const std::string ca = dir.file("ca.pem"), csr = dir.file("req.csr"), out = dir.file("cert.der");
    const std::string der = dir.put("public.der", publicKeyDer), pem = dir.file("public.pem");
    checkedOutput({"openssl", "pkey", "-pubin", "-inform", "DER", "-in", der, "-out", pem});
    checkedOutput(
        {"openssl", "req", "-new", "-x509", "-key", signerPem, "-subj", "/CN=Test issuer", "-days", "2", "-out", ca});
    // Any key signs the request: the certificate carries the given public key.
    checkedOutput({"openssl", "req", "-new", "-key", signerPem, "-subj", "/CN=" + commonName, "-out", csr});
    checkedOutput({"openssl", "x509", "-req", "-in", csr, "-force_pubkey", pem, "-CA", ca, "-CAkey", signerPem,
                   "-set_serial", "8", "-days", "2", "-outform", "DER", "-out", out});
    return readFile(out);
}

struct TunnelChannel::Contexts {
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
    ~Contexts() {
        EVP_CIPHER_CTX_free(enc);
        EVP_CIPHER_CTX_free(dec);
    }
};

TunnelChannel::TunnelChannel(Conn& conn, const Bytes& sessionKey) : conn_(conn), c_(std::make_unique<Contexts>()) {
    uint8_t key[32], iv[16];
    // Both directions start from the same key and IV, then part ways, as each context remembers
    // its own last cipher block. Calls must therefore follow the order of the bytes on the wire.
    deriveKeyIV(sessionKey, key, iv);
    EVP_EncryptInit_ex(c_->enc, EVP_aes_256_cbc(), nullptr, key, iv);
    EVP_DecryptInit_ex(c_->dec, EVP_aes_256_cbc(), nullptr, key, iv);
    // With padding on, the decipher context would hold back the last block until a final call, and
    // receive() would return 16 bytes too few.
    EVP_CIPHER_CTX_set_padding(c_->enc, 0);
    EVP_CIPHER_CTX_set_padding(c_->dec, 0);
}

TunnelChannel::~TunnelChannel() = default;

bool TunnelChannel::send(const Bytes& plain) {
    // The cipher may write up to a block more than its input when earlier bytes are pending, hence
    // the spare 16; n is the real size.
    Bytes out(plain.size() + 16);
    int n = 0;
    if (EVP_EncryptUpdate(c_->enc, out.data(), &n, plain.data(), static_cast<int>(plain.size())) != 1) return false;
    out.resize(static_cast<size_t>(n));
    return conn_.write(out);
}

bool TunnelChannel::sendInPlace(Bytes& plain) {
    return encipherInPlace(plain) && conn_.write(plain);
}

// The chain moves on with each call: enciphered bytes that are never sent would garble the first
// block the other side deciphers next.
bool TunnelChannel::encipherInPlace(Bytes& plain) {
    int n = 0;
    if (EVP_EncryptUpdate(c_->enc, plain.data(), &n, plain.data(), static_cast<int>(plain.size())) != 1) return false;
    return static_cast<size_t>(n) == plain.size();  // whole blocks only: nothing held back
}

bool TunnelChannel::receive(Bytes& plain, size_t n) {
    Bytes cipher;
    if (!conn_.readExact(cipher, n)) return false;
    plain.resize(n + 16);
    int got = 0;
    if (EVP_DecryptUpdate(c_->dec, plain.data(), &got, cipher.data(), static_cast<int>(n)) != 1) return false;
    plain.resize(static_cast<size_t>(got));
    return true;
}

// Returns false at the first step that fails and for a silent script. *proofOk is written only
// once message 3 has been deciphered or tried, so the caller must initialise it.
bool FakeTunnelServer::serve(Conn& conn, const TunnelScript& s, bool* proofOk) {
    uint8_t code = 0;
    Bytes hello;
    if (!readMessage(conn, code, hello) || code != 1) return false;
    std::vector<Record> records;
    if (!parseTlv(hello.data(), hello.size(), records)) return false;
    const Bytes* randomRecord = findRecord(records, "RNDM");
    const Bytes* certRecord = findRecord(records, "CERT");
    if (randomRecord == nullptr || certRecord == nullptr || randomRecord->size() != 32) return false;
    // These are copies because records is cleared and refilled for message 3, while the random
    // bytes are still needed for the comparison at the end.
    const Bytes randomBytes = *randomRecord;
    const Bytes clientCertBytes = *certRecord;
    const Bytes* random = &randomBytes;
    const Bytes* clientCert = &clientCertBytes;
    if (s.onHello) s.onHello();
    if (s.silent) {
        conn.waitWithoutReading();
        return false;
    }

    // The session key, enciphered (OAEP, SHA-1) for the client certificate's key.
    Bytes sessionKey(s.sessionKeyLength);
    RAND_bytes(sessionKey.data(), static_cast<int>(sessionKey.size()));
    // d2i_X509 advances the pointer it is given, so it gets a separate one.
    const uint8_t* p = clientCert->data();
    X509* x = d2i_X509(nullptr, &p, static_cast<long>(clientCert->size()));
    if (x == nullptr) return false;
    // This takes its own reference to the key, so the certificate can be freed at once.
    EVP_PKEY* clientKey = X509_get_pubkey(x);
    X509_free(x);
    EVP_PKEY_CTX* ectx = EVP_PKEY_CTX_new(clientKey, nullptr);
    Bytes ckey(512);
    // Goes in as the room available and comes out as the bytes written; 512 bytes suffice for RSA
    // keys up to 4096 bits.
    size_t ckeyLength = ckey.size();
    const bool enciphered = EVP_PKEY_encrypt_init(ectx) == 1 &&
                            EVP_PKEY_CTX_set_rsa_padding(ectx, RSA_PKCS1_OAEP_PADDING) == 1 &&
                            EVP_PKEY_encrypt(ectx, ckey.data(), &ckeyLength, sessionKey.data(), sessionKey.size()) == 1;
    EVP_PKEY_CTX_free(ectx);
    EVP_PKEY_free(clientKey);
    if (!enciphered) return false;
    ckey.resize(ckeyLength);
    // The damage is done before the body is signed, so the signature still covers it and the
    // client meets a bad key, not a bad signature.
    if (s.ckey == TunnelScript::EmptyCkey) ckey.clear();
    if (s.ckey == TunnelScript::ShortCkey) ckey.resize(5);

    Bytes echo = *random;
    // One bit of the eighth byte changes. The length stays 32 and the signature is made
    // afterwards, so only a comparison of the random bytes can show it.
    if (s.flipRandom) echo[7] ^= 0x01;
    Bytes body = cat(
        {tlvU32("STAT", s.status), tlvU8("VERS", 1), tlv("RNDM", echo), tlv("CERT", s.certificate), tlv("CKEY", ckey)});

    // The signature (PKCS#1 v1.5, SHA-1) over the body bytes before it.
    EVP_PKEY* serverKey = loadPrivateKey(s.keyPem);
    if (serverKey == nullptr) return false;
    Bytes signedBytes = body;
    // The extra zero is signed but not sent, which gives a well-formed signature that does not
    // match the body.
    if (s.sign == TunnelScript::OverWrongBytes) signedBytes.push_back(0);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    Bytes signature(512);
    size_t signatureLength = signature.size();
    const bool signedOk =
        EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, serverKey) == 1 &&
        EVP_DigestSign(md, signature.data(), &signatureLength, signedBytes.data(), signedBytes.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(serverKey);
    if (!signedOk) return false;
    signature.resize(signatureLength);
    if (s.sign == TunnelScript::EmptySign) signature.clear();
    // SIGN comes last, after the bytes it covers. EmptySign still sends the record with length 0,
    // while omitSign leaves it out.
    if (!s.omitSign) body = cat({body, tlv("SIGN", signature)});
    if (!conn.write(message(s.replyCode, body))) return false;

    // Message 3: the client's random bytes under the session key (with padding).
    Bytes start;
    if (!readMessage(conn, code, start) || code != 3) return false;
    records.clear();
    if (!parseTlv(start.data(), start.size(), records)) return false;
    const Bytes* proof = findRecord(records, "RNDM");
    if (proof == nullptr) return false;
    uint8_t key[32], iv[16];
    deriveKeyIV(sessionKey, key, iv);
    EVP_CIPHER_CTX* dctx = EVP_CIPHER_CTX_new();
    Bytes clear(proof->size() + 16);
    int n1 = 0, n2 = 0;
    const bool ok = EVP_DecryptInit_ex(dctx, EVP_aes_256_cbc(), nullptr, key, iv) == 1 &&
                    EVP_DecryptUpdate(dctx, clear.data(), &n1, proof->data(), static_cast<int>(proof->size())) == 1 &&
                    EVP_DecryptFinal_ex(dctx, clear.data() + n1, &n2) == 1;
    EVP_CIPHER_CTX_free(dctx);
    // 32 random bytes fill two blocks, so padding adds a whole third one: from 48 cipher bytes n1
    // is 32, with the last block held back, and n2 is 0.
    clear.resize(static_cast<size_t>(n1 + n2));
    const bool verified = ok && proof->size() == 48 && clear == *random;
    if (proofOk != nullptr) *proofOk = verified;
    if (!verified) return false;
    if (s.afterHandshake) {
        // The channel derives key and IV afresh, so its chains do not continue from the proof. It
        // lives only as long as the callback runs.
        TunnelChannel channel(conn, sessionKey);
        s.afterHandshake(channel);
    }
    return true;
}

FakeTunnelServer::FakeTunnelServer(TunnelScript script) : script_(std::move(script)) {
    // peer_ is the last member and so is destroyed first, joining the session threads while the
    // mutex, condition and script they use still exist.
    peer_ = std::make_unique<FakePeer>([this](Conn& conn, int) {
        bool ok = false;
        // Each session changes its own copy; script_ keeps the test's callback, which the wrapper
        // below calls.
        TunnelScript script = script_;
        // The proof is known before the session goes on: tell waiters then.
        script.afterHandshake = [this](TunnelChannel& channel) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                proofVerified_ = true;
            }
            done_.notify_all();
            if (script_.afterHandshake) script_.afterHandshake(channel);
        };
        (void)serve(conn, script, &ok);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok) proofVerified_ = true;
            // Failed handshakes count too, so waitForProof() need not sit out its 20 seconds after
            // one.
            handshakes_++;
        }
        done_.notify_all();
        // With no callback the connection stays open, so the client does not see it end right
        // after the handshake.
        if (!script_.afterHandshake) conn.waitWithoutReading();
    });
}

bool FakeTunnelServer::waitForProof() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both values change under mutex_, so a change cannot slip in between this test and the sleep.
    done_.wait_for(lock, std::chrono::seconds(20), [&] { return proofVerified_.load() || handshakes_ > 0; });
    return proofVerified_.load();
}

}  // namespace kesptest
