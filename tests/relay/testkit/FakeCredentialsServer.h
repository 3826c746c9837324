#pragma once

#include "relay/testkit/FakeTunnelServer.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kesptest {

/// The credentials server behind a tunnel handshake: "G" frames, the
/// fields of each request, in-memory accounts with a certificate, an
/// enciphered key and a versioned device list.
class FakeCredentialsServer {
public:
    struct Frame {
        Bytes raw;  // as received (clear text)
        std::string code;
        std::vector<Record> fields;  // without the padding
        bool paddingOk = false;      // one PADD, last, whole message a multiple of 16
    };
    struct Account {
        Bytes accessKey;
        Bytes certificate;
        Bytes privateKeyBlob;
        uint32_t version = 1;
        Bytes deviceList;
        uint32_t deviceListVersion = 1;
        std::string locales = "en_US";
        std::string hint;
        bool confirmed = false;
        bool awaitingConfirmation = false;  // made by CRUQ/CRCQ: sign-in refused until confirmed
        std::string userId;                 // the identifier the confirmation names
        std::string confirmationCode = "123456";
    };
    /// Issues a new account's certificate for its public key (DER).
    using Issuer = std::function<Bytes(const Bytes& publicKey, const std::string& email, std::string& userId)>;
    /// True: the connection closes instead of answering this request.
    using Dropper = std::function<bool(const Frame& request)>;
    /// Bytes to answer with instead of the accounts' answer; empty: no override.
    using Override = std::function<Bytes(const Frame& request)>;

    explicit FakeCredentialsServer(TunnelScript tunnel);
    uint16_t port() const { return tunnel_->port(); }
    void setOverride(Override o);
    void setIssuer(Issuer issuer);
    void setDropper(Dropper dropper);
    std::vector<Frame> requests();
    void addAccount(const std::string& email, Account account);
    Account account(const std::string& email);

    /// A frame from the table, padded as the table says.
    static Bytes frame(const std::string& code, const Bytes& fields);
    static bool parse(const Bytes& raw, Frame& out);

private:
    Bytes answer(const Frame& request);
    void serve(TunnelChannel& channel);

    std::mutex mutex_;
    Override override_;
    Issuer issuer_;
    Dropper dropper_;
    std::vector<Frame> requests_;
    std::map<std::string, Account> accounts_;
    std::string current_;  // the account the authenticated requests act on
    std::unique_ptr<FakeTunnelServer> tunnel_;
};

}  // namespace kesptest
